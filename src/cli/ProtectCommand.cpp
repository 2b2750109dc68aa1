#include "ProtectCommand.h"

#include <iostream>
#include <string>

const char* ProtectCommand::Description() const
{
    return "on: seal the data file so that only its application password opens it; off: write "
           "it in the classic layout that older versions, and anyone with the program, can read; "
           "asks the password, then for confirmation unless --yes is given";
}

const char* ProtectCommand::Example() const
{
    return "clavorium-cli protect on Clavorium.ini";
}

void ProtectCommand::DescribeArguments(wxCmdLineParser& parser) const
{
    parser.AddSwitch("y", "yes", "do not ask for confirmation");
    parser.AddParam("on|off");
    parser.AddParam("DATAFILE");
}

int ProtectCommand::Execute(const wxCmdLineParser& arguments)
{
    const wxString choice = arguments.GetParam(0);
    if (choice != "on" && choice != "off") {
        Fail("protect takes on or off");
        return Exit::Usage;
    }
    const DataFileLayout wanted = choice == "on" ? DataFileLayout::Sealed : DataFileLayout::Classic;
    const wxString dataPath = arguments.GetParam(1);

    if (!OpenForWriting(dataPath, "protect")) {
        return Exit::FileProblem;
    }
    if (const int refused = Unlock(); refused != Exit::Success) {
        return refused;
    }
    if (Session.FileLayout() == wanted) {
        Note(wanted == DataFileLayout::Sealed ? "The data file is sealed already."
                                              : "The data file is classic already.");
        return Exit::Success;
    }
    if (!arguments.Found("yes")) {
        Ask(wxString(LayoutQuestion(wanted)) + " [y/N] ");
        std::string answer;
        std::getline(std::cin, answer);
        if (answer != "y" && answer != "Y" && answer != "yes") {
            Note("Nothing was changed.");
            return Exit::Success;
        }
    }
    Session.SetSaveLayout(wanted);
    const SaveOutcome outcome = Save();
    if (!outcome.Written()) {
        Fail(wxString::Format(
            "%s: the data file was not changed: %s", dataPath,
            outcome.Failed() ? outcome.Reason : wxString("it has no application password")));
        return Exit::FileProblem;
    }
    Note(wanted == DataFileLayout::Sealed ? "The data file is now sealed."
                                          : "The data file is now classic.");
    return Exit::Success;
}
