#pragma once

#include "Command.h"

// Seals a data file under its application password, or writes it back in the
// classic layout, after the same question the program's settings ask.
class ProtectCommand : public DataFileCommand {
public:
    const char* Name() const override { return "protect"; }
    const char* Description() const override;
    const char* Example() const override;
    void DescribeArguments(wxCmdLineParser& parser) const override;
    int Execute(const wxCmdLineParser& arguments) override;
};
