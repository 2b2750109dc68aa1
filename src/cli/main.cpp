// clavorium-cli: the data file without the window.
#include "Command.h"
#include "CoreDumps.h"

#include <wx/init.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

void PrintHelp(std::ostream& out, const std::vector<std::unique_ptr<Command>>& commands)
{
    out << "Usage: clavorium-cli COMMAND [OPTIONS] ARGUMENTS\n"
           "\n"
           "Reads a Clavorium data file (Clavorium.ini); import also writes it.\n"
           "\n"
           "Commands:\n";
    for (const auto& command : commands) {
        out << "  " << command->Name() << "\n      " << command->Description() << "\n";
    }
    out << "\n"
           "clavorium-cli COMMAND --help describes the arguments of one command.\n"
           "\n"
           "The application password is read without echo from a terminal, otherwise as one\n"
           "line from standard input.\n"
           "\n"
           "Examples:\n";
    for (const auto& command : commands) {
        out << "  " << command->Example() << "\n";
    }
    out << "\n"
           "Exit codes:\n"
           "  0   success\n"
           "  1   a file is empty, unreadable or damaged, the data folder is in use, or the\n"
           "      data file could not be written\n"
           "  2   the password is wrong or not valid UTF-8\n"
           "  3   import: done, but some rows were skipped\n"
           "  64  the command line is wrong\n";
}

}  // namespace

int main(int argc, char** argv)
{
    DisableCoreDumps();
    wxInitializer initializer;
    if (!initializer.IsOk()) {
        std::cerr << "clavorium-cli: cannot initialise\n";
        return Exit::FileProblem;
    }
    const auto commands = AllCommands();
    const std::string name = argc > 1 ? argv[1] : "";
    if (name == "--help" || name == "-h") {
        PrintHelp(std::cout, commands);
        return Exit::Success;
    }
    for (const auto& command : commands) {
        if (name != command->Name()) {
            continue;
        }
        // Arguments are decoded as file names are encoded again when opened, so
        // any path survives whatever the locale. "clavorium-cli COMMAND" stands
        // where the parser expects the program's name.
        std::vector<std::wstring> texts = {std::wstring(L"clavorium-cli ") +
                                           wxString(command->Name()).ToStdWstring()};
        for (int i = 2; i < argc; ++i) {
            texts.push_back(wxString(argv[i], *wxConvFileName).ToStdWstring());
        }
        std::vector<wchar_t*> arguments;
        for (auto& text : texts) {
            arguments.push_back(text.data());
        }
        wxCmdLineParser parser(static_cast<int>(arguments.size()), arguments.data());
        parser.SetLogo(wxString("clavorium-cli ") + command->Name() + ": " +
                       command->Description() + "\n\nExample: " + command->Example() + "\n");
        parser.AddSwitch("h", "help", "print this text", wxCMD_LINE_OPTION_HELP);
        command->DescribeArguments(parser);
        const int parsed = parser.Parse(false);
        if (parsed == -1) {
            std::cout << parser.GetUsageString().utf8_str();
            return Exit::Success;
        }
        if (parsed != 0) {
            std::cerr << parser.GetUsageString().utf8_str();
            return Exit::Usage;
        }
        return command->Execute(parser);
    }
    PrintHelp(std::cerr, commands);
    return Exit::Usage;
}
