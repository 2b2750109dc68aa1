#pragma once

#include "SiteCommand.h"
#include "Typing.h"

// Types a site's login id, Tab and password into a window, as the window's
// Type button does, never through the clipboard.
class TypeCommand : public SiteCommand {
public:
    const char* Name() const override { return "type"; }
    const char* Description() const override;
    const char* Example() const override;
    void DescribeArguments(wxCmdLineParser& parser) const override;
    int Execute(const wxCmdLineParser& arguments) override;

private:
    // Unlocks the file and finds the keys of the site named: Success, or the exit code.
    int UnlockAndReadKeys(const wxCmdLineParser& arguments, SiteKeys& toType);
    // Without X: through the desktop portal's RemoteDesktop.
    int TypeThroughPortal(const wxCmdLineParser& arguments, long wait);
};
