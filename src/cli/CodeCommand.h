#pragma once

#include "SiteCommand.h"

// Prints the current one-time code of a site that has one.
class CodeCommand : public SiteCommand {
public:
    const char* Name() const override { return "code"; }
    const char* Description() const override;
    const char* Example() const override;
    void DescribeArguments(wxCmdLineParser& parser) const override;
    int Execute(const wxCmdLineParser& arguments) override;
};
