#pragma once

#include "Command.h"
#include "ImportPlan.h"

// Merges the sites of a CSV file into a data file.
class ImportCommand : public DataFileCommand {
public:
    const char* Name() const override { return "import"; }
    const char* Description() const override;
    const char* Example() const override;
    void DescribeArguments(wxCmdLineParser& parser) const override;
    int Execute(const wxCmdLineParser& arguments) override;

private:
    // Writes what the plan changes, unless dryRun; Exit::Success or the code to end with.
    int SavePlan(ImportPlan& plan, bool dryRun);
    int ImportKeePass(const wxString& path, const PlainBytes& file, const wxString& keyFilePath,
                      const ImportOptions& options, bool dryRun);
};
