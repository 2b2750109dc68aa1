#pragma once

#include "Command.h"

// Prints what the check-up of the passwords finds, by site name; never a password.
class CheckUpCommand : public DataFileCommand {
public:
    const char* Name() const override { return "check-up"; }
    const char* Description() const override;
    const char* Example() const override;
    void DescribeArguments(wxCmdLineParser& parser) const override;
    int Execute(const wxCmdLineParser& arguments) override;
};
