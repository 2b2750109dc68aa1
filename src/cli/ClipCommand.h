#pragma once

#include "SiteCommand.h"

// Puts a site's password on the clipboard and takes it off again after the
// data file's erase delay, as the window's copy button does.
class ClipCommand : public SiteCommand {
public:
    const char* Name() const override { return "clip"; }
    const char* Description() const override;
    const char* Example() const override;
    void DescribeArguments(wxCmdLineParser& parser) const override;
    int Execute(const wxCmdLineParser& arguments) override;
};
