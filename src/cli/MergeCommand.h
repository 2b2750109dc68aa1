#pragma once

#include "Command.h"

// Merges other copies of a data file into it, as the program merges what
// another computer wrote: nothing either side changed is lost.
class MergeCommand : public DataFileCommand {
public:
    const char* Name() const override { return "merge"; }
    const char* Description() const override;
    const char* Example() const override;
    void DescribeArguments(wxCmdLineParser& parser) const override;
    int Execute(const wxCmdLineParser& arguments) override;
};

// git's merge driver: the merge of A and B, with O their common ancestor,
// written into A.
class MergeDriverCommand : public Command {
public:
    const char* Name() const override { return "merge-driver"; }
    const char* Description() const override;
    const char* Example() const override;
    void DescribeArguments(wxCmdLineParser& parser) const override;
    int Execute(const wxCmdLineParser& arguments) override;
};
