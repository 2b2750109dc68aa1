#pragma once

#include "Command.h"

// Tells whether the program would load a data file, and what it holds,
// without its password and without a secret.
class CheckCommand : public DataFileCommand {
public:
    const char* Name() const override { return "check"; }
    const char* Description() const override;
    const char* Example() const override;
    void DescribeArguments(wxCmdLineParser& parser) const override;
    int Execute(const wxCmdLineParser& arguments) override;
};
