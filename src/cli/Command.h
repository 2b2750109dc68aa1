#pragma once

#include "DataFolderLock.h"
#include "DataSession.h"
#include "SaveLocalAppDataThread.h"

#include <wx/cmdline.h>
#include <wx/string.h>

#include <functional>
#include <memory>
#include <vector>

namespace Exit {
constexpr int Success = 0;
constexpr int FileProblem = 1;  // a file is missing, unreadable, damaged or locked
constexpr int PasswordError = 2;
constexpr int RowsSkipped = 3;  // import: done, but some rows could not be stored
constexpr int NoSuchSite = 4;
constexpr int NoClipboard = 5;  // clip: no clipboard for this session, or it failed
constexpr int NotTyped = 6;     // type: nothing to type on, or the typing was stopped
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

    // -q: informational lines on stderr are left out, errors and questions never.
    static bool Quiet;

protected:
    // An error, prefixed with the program's name; shown even when quiet.
    static void Error(const wxString& message);
    // A line that only informs; left out when quiet.
    static void Note(const wxString& message);
    // A question or prompt, without a line end; shown even when quiet.
    static void Ask(const wxString& question);
};

// A command that reads a data file the way the program loads it, and may ask
// for its application password, always the same way.
class DataFileCommand : public Command {
protected:
    // Reads the file and tells its layout; a classic file is judged as the
    // loader judges it. On a refusal prints why and returns false.
    bool Open(const wxString& path);
    // Open, for a command that writes the file: first takes the data folder's
    // lock, held until the command ends, so the program cannot start on the
    // folder meanwhile. holder names the command in the lock file.
    bool OpenForWriting(const wxString& path, const char* holder);
    // Asks for the password once. A classic file compares it with its own; a
    // sealed one is opened with it and judged. Returns Exit::Success or the
    // exit code to end with.
    int Unlock();
    // Open, then Unlock: what every command that only reads the sites does.
    int OpenAndUnlock(const wxString& path);
    // Writes the file's records, changed by change, in the layout the session
    // saves, the way the program saves: temporary file, sync, rename.
    // The file may have been written meanwhile by another computer through a
    // synchronised folder: that is merged in first, its password asked if it
    // is not this one.
    SaveOutcome Save(const std::function<void(WorkingDatabase&)>& change = {});
    // Writes records prepared whole, as Save does.
    SaveOutcome SaveSnapshot(const DataFileSnapshot& snapshot);
    // Opens another data file with this one's password, else asks for its own.
    // Returns Exit::Success or the exit code to end with.
    int OpenOther(DataSession& other, const wxString& path);

    ParsedDataFile& File() { return Session.File(); }
    const LoadCheck& Check() const { return Session.Check(); }

    wxString Path;
    DataSession Session;
    std::unique_ptr<DataFolderLock> FolderLock;

private:
    void ReportRefusal();
};

std::vector<std::unique_ptr<Command>> AllCommands();
