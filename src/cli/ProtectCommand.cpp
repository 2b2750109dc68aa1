/*
 * Switches a data file between the sealed and the classic layout. Execute opens and unlocks the
 * file, then returns at once when it already has the wanted layout. Otherwise it asks for
 * confirmation, takes a new password twice when sealing, sets the layout on the session and saves.
 * Each refusal comes before the save and leaves the file as it was. The confirmation and the two
 * passwords are read from standard input in that order, which matters when they are piped in.
 */
#include "ProtectCommand.h"

#include "PasswordReader.h"
#include "WorkingDatabase.h"

#include <iostream>
#include <string>

const char* ProtectCommand::Description() const
{
    return "on: seal the data file under a new application password, asked twice, so that only "
           "it opens the file; off: write it in the classic layout that older versions, and anyone "
           "with the program, can read; asks the password, then for confirmation unless --yes is "
           "given";
}

const char* ProtectCommand::Example() const
{
    return "clavorium-cli protect on Clavorium.ini";
}

void ProtectCommand::DescribeArguments(wxCmdLineParser& parser) const
{
    parser.AddSwitch("y", "yes", "do not ask for confirmation (the passwords are still asked)");
    parser.AddParam("on|off");
    parser.AddParam("DATAFILE");
}

int ProtectCommand::Execute(const wxCmdLineParser& arguments)
{
    const wxString choice = arguments.GetParam(0);
    // Compared exactly, so "On" is a usage error; past this check anything but "on" means "off".
    if (choice != "on" && choice != "off") {
        Error("protect takes on or off");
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
        // At the end of the input answer stays empty, which counts as no. Declining still ends
        // with Success.
        std::getline(std::cin, answer);
        if (answer != "y" && answer != "Y" && answer != "yes") {
            Note("Nothing was changed.");
            return Exit::Success;
        }
    }
    // Stays empty for off, and the save below then leaves the password alone.
    wxString newPassword;
    if (wanted == DataFileLayout::Sealed) {
        // Every classic copy holds the current password for anyone to read.
        Note(
            "Every classic copy of the data file gives its password away, so the protected file "
            "needs a new one.");
        const PasswordInput first = ReadPassword("New password: ");
        const PasswordInput second = ReadPassword("Repeat the new password: ");
        // Comes before the comparison: DecodePassword leaves Password empty on bad UTF-8, so two
        // unreadable entries would compare equal and be reported as empty.
        if (first.Outcome == PasswordInput::Status::NotUtf8 ||
            second.Outcome == PasswordInput::Status::NotUtf8) {
            Error("The password is not valid UTF-8.");
            return Exit::PasswordError;
        }
        if (first.Password != second.Password) {
            Error("The two passwords must be identical. Nothing was changed.");
            return Exit::PasswordError;
        }
        // An empty password would also look like off to the save below, which would then not set
        // it.
        if (first.Password.empty()) {
            Error("The new password cannot be empty. Nothing was changed.");
            return Exit::PasswordError;
        }
        newPassword = first.Password;
    }
    Session.SetSaveLayout(wanted);
    // The session seals under the saved password, with a fresh salt when it is new.
    const SaveOutcome outcome = Save([&newPassword](WorkingDatabase& db) {
        if (!newPassword.empty()) {
            db.SetApplicationPassword(newPassword);
        }
    });
    // A save can go unwritten without having failed; the message then names the absent password as
    // the cause.
    if (!outcome.Written()) {
        Error(wxString::Format(
            "%s: the data file was not changed: %s", dataPath,
            outcome.Failed() ? outcome.Reason : wxString("it has no application password")));
        return Exit::FileProblem;
    }
    Note(wanted == DataFileLayout::Sealed ? "The data file is now sealed."
                                          : "The data file is now classic.");
    return Exit::Success;
}
