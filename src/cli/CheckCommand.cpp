#include "CheckCommand.h"

#include <iostream>

const char* CheckCommand::Description() const
{
    return "print the layout version and the numbers of login ids and sites the program would "
           "load; asks no password and prints no secret";
}

const char* CheckCommand::Example() const
{
    return "clavorium-cli check ~/.local/share/ClavoriumData/Clavorium.ini";
}

void CheckCommand::DescribeArguments(wxCmdLineParser& parser) const
{
    parser.AddParam("DATAFILE");
}

int CheckCommand::Execute(const wxCmdLineParser& arguments)
{
    if (!Open(arguments.GetParam(0))) {
        return Exit::FileProblem;
    }
    const wxString& version = File.Header.LoadedFileVersion;
    std::cout << "Version: "
              << (version.empty() ? wxString("oldest layout (before FV1.00)") : version).utf8_str()
              << '\n'
              << "Login ids: " << Verdict.LoginIds << '\n'
              << "Sites: " << Verdict.Sites << '\n';
    return Exit::Success;
}
