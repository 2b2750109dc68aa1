#pragma once

#include "Command.h"

// Prints a new password from the generator the website window uses.
class GenerateCommand : public Command {
public:
    const char* Name() const override { return "generate"; }
    const char* Description() const override;
    const char* Example() const override;
    void DescribeArguments(wxCmdLineParser& parser) const override;
    int Execute(const wxCmdLineParser& arguments) override;
};
