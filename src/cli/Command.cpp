#include "Command.h"

#include "CheckCommand.h"
#include "ExportCommand.h"
#include "ImportCommand.h"
#include "PasswordReader.h"

#include <iostream>

void Command::Fail(const wxString& message)
{
    std::cerr << "clavorium-cli: " << message.utf8_str() << '\n';
}

bool DataFileCommand::Open(const wxString& path)
{
    Path = path;
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    File = ReadDataFile(path, context);
    Verdict = CheckLoad(File);
    if (Verdict.Loadable()) {
        return true;
    }
    wxString message = wxString::Format("%s: %s", path, LoadRefusalMessage(Verdict.Refusal));
    if (!File.Reason.empty()) {
        message += " (" + File.Reason + ")";
    } else if (Verdict.Refusal == LoadRefusal::RecordingFailed) {
        message += " (two sites have the same name)";
    }
    Fail(message);
    return false;
}

int DataFileCommand::Unlock()
{
    const PasswordInput input = ReadPassword();
    if (input.Outcome == PasswordInput::Status::NotUtf8) {
        Fail("The password is not valid UTF-8.");
        return Exit::PasswordError;
    }
    if (input.Password != File.Header.ApplicationPassword) {
        std::cerr << "Password error\n";
        return Exit::PasswordError;
    }
    return Exit::Success;
}

std::vector<std::unique_ptr<Command>> AllCommands()
{
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(std::make_unique<CheckCommand>());
    commands.push_back(std::make_unique<ExportCommand>());
    commands.push_back(std::make_unique<ImportCommand>());
    return commands;
}
