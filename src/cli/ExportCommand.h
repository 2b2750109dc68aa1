#pragma once

#include "Command.h"

// Prints every site as CSV in the layout of a program that reads it.
class ExportCommand : public DataFileCommand {
public:
    const char* Name() const override { return "export"; }
    const char* Description() const override;
    const char* Example() const override;
    void DescribeArguments(wxCmdLineParser& parser) const override;
    int Execute(const wxCmdLineParser& arguments) override;

private:
    int ExportKeePass(const wxCmdLineParser& arguments);
};
