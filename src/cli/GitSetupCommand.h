#pragma once

#include "Command.h"
#include "GitAdvice.h"

// Makes git merge a data file it keeps with clavorium-cli's merge driver:
// the file's line in .gitattributes beside it, the driver in the repository's
// configuration.
class GitSetupCommand : public Command {
public:
    const char* Name() const override { return "git-setup"; }
    const char* Description() const override;
    const char* Example() const override;
    void DescribeArguments(wxCmdLineParser& parser) const override;
    int Execute(const wxCmdLineParser& arguments) override;
};
