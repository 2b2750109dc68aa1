#pragma once

#include "DataFile.h"
#include "Loader.h"

#include <wx/cmdline.h>
#include <wx/string.h>

#include <memory>
#include <vector>

namespace Exit {
constexpr int Success = 0;
constexpr int FileProblem = 1;  // a file is missing, unreadable, damaged or locked
constexpr int PasswordError = 2;
constexpr int RowsSkipped = 3;  // import: done, but some rows could not be stored
constexpr int Usage = 64;
}  // namespace Exit

// One command of clavorium-cli: its name, a one-line description, its
// arguments and what it does.
class Command {
public:
    virtual ~Command() = default;
    virtual const char* Name() const = 0;
    virtual const char* Description() const = 0;
    virtual const char* Example() const = 0;
    // Adds the command's parameters and options; --help is there already.
    virtual void DescribeArguments(wxCmdLineParser& parser) const = 0;
    virtual int Execute(const wxCmdLineParser& arguments) = 0;

protected:
    static void Fail(const wxString& message);
};

// A command that reads a data file the way the program loads it, and may ask
// for its application password, always the same way.
class DataFileCommand : public Command {
protected:
    // Reads the file and judges it as the loader does. On a refusal prints the
    // loader's message and the reader's reason, and returns false.
    bool Open(const wxString& path);
    // Asks for the password once and compares it with the file's. Returns
    // Exit::Success or the exit code to end with.
    int Unlock();

    wxString Path;
    ParsedDataFile File;
    LoadCheck Verdict;
};

std::vector<std::unique_ptr<Command>> AllCommands();
