// clavorium-cli: the data file without the window.
#include "CheckUpCommand.h"
#include "CodeCommand.h"
#include "Command.h"
#include "CoreDumps.h"
#include "HelpText.h"
#include "LargePages.h"
#include "formats/CsvFormat.h"

#include <wx/init.h>
#include <wx/msgout.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Commands = std::vector<std::unique_ptr<Command>>;

// The data file's commands, then those that read the sites for more than
// their records: one-time codes and the check-up.
Commands ProgramCommands()
{
    // The order here is the order in the help text, and FindCommand returns the first command with
    // a matching name.
    Commands commands = AllCommands();
    commands.push_back(std::make_unique<CodeCommand>());
    commands.push_back(std::make_unique<CheckUpCommand>());
    return commands;
}

void Error(const std::string& message)
{
    // Goes to stderr directly, not through std::cerr, so errors still appear while Run has
    // std::cerr discarding its output under --quiet.
    std::fputs(("clavorium-cli: " + message + "\n").c_str(), stderr);
}

// The argument parser's complaints, as every other error: prefixed.
class PrefixedMessages : public wxMessageOutput {
public:
    void Output(const wxString& text) override
    {
        wxString lines = text;
        lines.Trim();
        // The '\0' turns off wxSplit's escape character, so backslashes in a message survive. A
        // message of two lines gives two prefixed lines, and blank ones are dropped.
        for (const auto& line : wxSplit(lines, '\n', '\0')) {
            if (!line.empty()) {
                Error(std::string(line.utf8_str()));
            }
        }
    }
};

// Where std::cerr writes when informational lines are not wanted.
class Discard : public std::streambuf {
protected:
    // Returning eof would mark the stream as failed, so even an eof argument is answered with
    // another value.
    int overflow(int c) override { return traits_type::not_eof(c); }
    // Claims the whole block as written, which keeps the stream in a good state.
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void PrintWrapped(std::ostream& out, const std::string& text)
{
    out << WrapText(text, OutputWidth());
}

std::string HelpText(const Commands& commands)
{
    std::ostringstream out;
    out << "Usage: clavorium-cli [-q] COMMAND [OPTIONS] ARGUMENTS\n"
           "       clavorium-cli help [COMMAND]\n"
           "       clavorium-cli --version\n"
           "\n"
           "Reads a Clavorium data file (Clavorium.ini); import and protect also write it.\n"
           "\n"
           "Commands:\n";
    // The command list and the examples further down come from the commands themselves, so a new
    // command shows up in both without a change here.
    for (const auto& command : commands) {
        out << "  " << command->Name() << "\n      " << command->Description() << "\n";
    }
    out << "\n"
           "Options:\n"
           "  -q, --quiet    print no informational lines on standard error; errors and\n"
           "                 questions still appear\n"
           "  -h, --help     print this text\n"
           "  --version      print the program's version\n"
           "\n"
           "clavorium-cli help COMMAND, or clavorium-cli COMMAND --help, describes the arguments "
           "of one command.\n"
           "\n"
           "The application password is read without echo from a terminal, otherwise as one line "
           "from standard input.\n"
           "\n"
           "CSV layouts import reads, with the source of each header:\n";
    for (const CsvFormat* format : CsvFormats()) {
        // The width applies to the next item alone, the name, so the program's name starts in the
        // same column on each line.
        out << "  " << std::left << std::setw(12) << format->Name << format->Program << ": "
            << format->Source << "\n";
    }
    out << "\n"
           "KeePass files: import reads KDBX 3.1 and 4 (KeePassXC, KeePass 2, KeePassDX, "
           "KeePass2Android, Strongbox, KeePassium) by their signature, asking the file's own "
           "password first; export --format kdbx --output FILE writes a KDBX 4 copy for them, "
           "under a new password asked twice.\n"
           "\n"
           "Examples:\n";
    for (const auto& command : commands) {
        out << "  " << command->Example() << "\n";
    }
    out << "\n"
           "Exit codes:\n"
           "  0   success\n"
           "  1   a file is missing, empty, unreadable or damaged, the data folder is in use, the "
           "data file could not be written, or the output could not be written\n"
           "  2   the password is wrong or not valid UTF-8\n"
           "  3   import: done, but some rows were skipped, renamed or left as conflicts\n"
           "  3   check-up: it found something to look at\n"
           "  4   show, clip, type, code: no site has that name, or clip --code and code: the site "
           "has "
           "no one-time code\n"
           "  5   clip: no clipboard for this session, or it failed\n"
           "  6   type: nothing to type on, or the typing was stopped\n"
           "  64  the command line is wrong\n";
    return out.str();
}

Command* FindCommand(const Commands& commands, const std::string& name)
{
    // Names must match exactly. The pointer returned belongs to the list and is valid only as long
    // as the list is.
    for (const auto& command : commands) {
        if (name == command->Name()) {
            return command.get();
        }
    }
    return nullptr;
}

// The parser of one command. Arguments are decoded as file names are encoded
// again when opened, so any path survives whatever the locale.
// "clavorium-cli COMMAND" stands where the parser expects the program's name.
class CommandLine {
public:
    CommandLine(const Command& command, const std::vector<std::string>& arguments)
    {
        Texts.push_back(std::wstring(L"clavorium-cli ") + wxString(command.Name()).ToStdWstring());
        for (const auto& argument : arguments) {
            Texts.push_back(wxString(argument.c_str(), *wxConvFileName).ToStdWstring());
        }
        // Pointers are taken once Texts is complete: adding a string can move the earlier ones and
        // leave pointers to them dangling.
        for (auto& text : Texts) {
            Pointers.push_back(text.data());
        }
        Parser.SetCmdLine(static_cast<int>(Pointers.size()), Pointers.data());
        Parser.SetLogo(wxString("clavorium-cli ") + command.Name() + ": " + command.Description() +
                       "\n\nExample: " + command.Example() + "\n");
        Parser.AddSwitch("h", "help", "print this text", wxCMD_LINE_OPTION_HELP);
        Parser.AddSwitch("q", "quiet", "print no informational lines on standard error");
        // The command adds its own options and parameters after the shared -h and -q, so it must
        // not declare those names again.
        command.DescribeArguments(Parser);
    }
    wxCmdLineParser& Get() { return Parser; }
    std::string Usage() { return std::string(Parser.GetUsageString().utf8_str()); }

private:
    std::vector<std::wstring> Texts;
    std::vector<wchar_t*> Pointers;
    wxCmdLineParser Parser;
};

// Standard output, which keeps the reason of the first write that failed: a
// full disk or a closed pipe is an error, not a success with a truncated
// list. The standard library's own buffering forgets the reason on the way.
class OutputBuffer : public std::streambuf {
public:
    // Sets the write area to the whole array; the stream calls overflow when it is full and sync
    // when it is flushed.
    OutputBuffer() { setp(Buffer.data(), Buffer.data() + Buffer.size()); }
    // The errno of the failed write; 0 while all went well.
    int Failure() const { return Reason; }

protected:
    int overflow(int c) override
    {
        if (!Drain()) {
            return traits_type::eof();
        }
        // The character that did not fit goes into the buffer just emptied. An eof argument
        // carries no character and asks only for the drain.
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return Drain() ? 0 : -1; }

private:
    bool Drain()
    {
        const char* from = pbase();
        // write may take only part of the data, so the loop goes on from where it stopped. Once
        // Reason is set, nothing more is written.
        while (Reason == 0 && from < pptr()) {
            const ssize_t written =
                write(STDOUT_FILENO, from, static_cast<std::size_t>(pptr() - from));
            // A signal interrupted the call before anything was written, so the same bytes are
            // tried again.
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                // A result of 0 sets no errno, so EIO stands in; otherwise Reason would stay 0 and
                // the failure would look like success.
                Reason = written < 0 ? errno : EIO;
                break;
            }
            from += written;
        }
        // The area is emptied after a failure too, which drops the unwritten text; Reason still
        // makes this call and later ones report failure.
        setp(Buffer.data(), Buffer.data() + Buffer.size());
        return Reason == 0;
    }

    std::array<char, 64 * 1024> Buffer{};
    int Reason = 0;
};

int Run(int argc, char** argv)
{
    const Commands commands = ProgramCommands();
    int next = 1;
    bool quiet = false;
    // Only options before the command are read here; the first argument without a leading '-' ends
    // the loop. Of these, --quiet alone lets the loop go on, as the others return.
    for (; next < argc && argv[next][0] == '-'; ++next) {
        const std::string option = argv[next];
        if (option == "--version" || option == "-V") {
            std::cout << "clavorium-cli " << CLAVORIUM_VERSION << '\n';
            return Exit::Success;
        }
        if (option == "--help" || option == "-h") {
            PrintWrapped(std::cout, HelpText(commands));
            return Exit::Success;
        }
        if (option != "--quiet" && option != "-q") {
            Error("unknown option " + option + "; clavorium-cli --help lists the options");
            return Exit::Usage;
        }
        quiet = true;
    }
    if (next >= argc) {
        Error("no command given");
        PrintWrapped(std::cerr, HelpText(commands));
        return Exit::Usage;
    }
    const std::string name = argv[next];
    std::vector<std::string> arguments(argv + next + 1, argv + argc);
    if (name == "help") {
        if (arguments.empty()) {
            PrintWrapped(std::cout, HelpText(commands));
            return Exit::Success;
        }
        // An empty argument list has returned above, so front() is valid here.
        const Command* command = FindCommand(commands, arguments.front());
        if (command == nullptr || arguments.size() > 1) {
            Error("help takes one command name; clavorium-cli help lists them");
            return Exit::Usage;
        }
        // The usage text needs only the declared arguments, so nothing is parsed and a command's
        // required arguments may be missing.
        PrintWrapped(std::cout, CommandLine(*command, {}).Usage());
        return Exit::Success;
    }
    Command* command = FindCommand(commands, name);
    if (command == nullptr) {
        Error("unknown command " + name + "; clavorium-cli help lists them");
        return Exit::Usage;
    }
    CommandLine line(*command, arguments);
    // With false the parser does not show the usage itself, so it can be wrapped and sent to the
    // right stream below. Its complaints still go through PrefixedMessages.
    const int parsed = line.Get().Parse(false);
    // The parser returns -1 when help was asked for, which is a success and goes to standard
    // output; a positive result is a syntax error.
    if (parsed == -1) {
        PrintWrapped(std::cout, line.Usage());
        return Exit::Success;
    }
    if (parsed != 0) {
        PrintWrapped(std::cerr, line.Usage());
        return Exit::Usage;
    }
    // -q counts on either side of the command name. This must be set before Execute, so that the
    // command can see it.
    Command::Quiet = quiet || line.Get().Found("quiet");
    if (!Command::Quiet) {
        return command->Execute(line.Get());
    }
    Discard nowhere;
    std::streambuf* const informational = std::cerr.rdbuf(&nowhere);
    const int exitCode = command->Execute(line.Get());
    // The old buffer has to come back before this function returns, because nowhere is destroyed
    // then and std::cerr would point at a dead object.
    std::cerr.rdbuf(informational);
    return exitCode;
}

}  // namespace

int main(int argc, char** argv)
{
    StartWithLargePagesWhenWorthIt(argc, argv);
    DisableCoreDumps();
    // Must outlive the rest of main, since the commands and the parser use wxWidgets; its
    // destructor shuts the library down.
    wxInitializer initializer;
    if (!initializer.IsOk()) {
        Error("cannot initialise");
        return Exit::FileProblem;
    }
    // Set hands back the previous message object, which the caller then owns and has to delete.
    delete wxMessageOutput::Set(new PrefixedMessages);
    OutputBuffer output;
    // The commands keep writing to std::cout and need not know about the buffer that records
    // failures.
    std::streambuf* const standard = std::cout.rdbuf(&output);
    const int exitCode = Run(argc, argv);
    // Up to 64 KiB may still wait in the buffer, so Failure is reliable only after this flush.
    std::cout.flush();
    // std::cout outlives output and is flushed again at exit, so it must get its own buffer back
    // first.
    std::cout.rdbuf(standard);
    if (output.Failure() == 0) {
        return exitCode;
    }
    Error(std::string("cannot write the output: ") + std::strerror(output.Failure()));
    // A command's own failure code is kept; only a success turns into a file problem. An export
    // onto a full disk thus does not exit with 0.
    return exitCode == Exit::Success ? Exit::FileProblem : exitCode;
}
