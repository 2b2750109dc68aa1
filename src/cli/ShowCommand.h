#pragma once

#include "SiteCommand.h"

// Prints what the website window shows of one site; its password only when asked.
class ShowCommand : public SiteCommand {
public:
    const char* Name() const override { return "show"; }
    const char* Description() const override;
    const char* Example() const override;
    void DescribeArguments(wxCmdLineParser& parser) const override;
    int Execute(const wxCmdLineParser& arguments) override;
};
