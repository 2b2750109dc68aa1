#pragma once

#include "Command.h"

// Prints the site names, one a line, optionally those holding a text.
class ListCommand : public DataFileCommand {
public:
    const char* Name() const override { return "ls"; }
    const char* Description() const override;
    const char* Example() const override;
    void DescribeArguments(wxCmdLineParser& parser) const override;
    int Execute(const wxCmdLineParser& arguments) override;
};
