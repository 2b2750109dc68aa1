#pragma once

#include "Command.h"

// Merges the sites of a CSV file into a data file.
class ImportCommand : public DataFileCommand {
public:
    const char* Name() const override { return "import"; }
    const char* Description() const override;
    const char* Example() const override;
    void DescribeArguments(wxCmdLineParser& parser) const override;
    int Execute(const wxCmdLineParser& arguments) override;
};
