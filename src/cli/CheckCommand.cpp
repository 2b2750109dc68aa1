/*
 * Opens a data file, unlocks it only when its layout is sealed, and prints its layout, version and
 * record counts on standard output.
 */
#include "CheckCommand.h"

#include <iostream>

const char* CheckCommand::Description() const
{
    return "print the file's layout, its version and the numbers of login ids and sites the "
           "program would load; prints no secret, and asks the password only of a sealed file, "
           "which cannot be read without it";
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
    // The layout is known after Open alone. A classic file goes straight to the report, but a
    // sealed one must pass Unlock before File() and Check() describe its content.
    const bool sealed = Session.FileLayout() == DataFileLayout::Sealed;
    if (sealed) {
        // Unlock has already printed the reason, so its exit code is passed on as it is.
        if (const int refused = Unlock(); refused != Exit::Success) {
            return refused;
        }
    }
    const wxString& version = File().Header.LoadedFileVersion;
    std::cout << "Layout: "
              << (sealed ? "sealed (opens only with the application password)"
                         : "classic (readable with the program alone)")
              << '\n'
              << "Version: "
              << (version.empty() ? wxString("oldest layout (before FV1.00)") : version).utf8_str()
              << '\n'
              << "Login ids: " << Check().LoginIds << '\n'
              << "Sites: " << Check().Sites << '\n';
    return Exit::Success;
}
