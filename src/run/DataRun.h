#pragma once

#include "DataFolderLock.h"
#include "DataSession.h"
#include "RunSettings.h"
#include "SaveLocalAppDataThread.h"
#include "WorkingDatabase.h"

#include <wx/string.h>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <vector>

// Where a run is in the life of its data: what decides whether it may save.
enum class RunStage {
    Locked,    // the file's password not given yet, or its prompt cancelled
    Unlocked,  // the password given, or a new one defined
    Refused,   // the file cannot be used, or could not be loaded: a save would replace it
    GivenUp,   // the user gave the changes up, or they were saved after a failure: never again
};

// How a save is made.
enum class SaveMode {
    Attended,      // somebody is there: a question may be asked
    Unattended,    // nobody may be there (the red box): a file that cannot be merged
                   // without a question is left alone, the data written beside it
    AfterFailure,  // as Unattended, once, and the run saves no more
};

// The questions a run may ask. Any may be empty: nobody answers it.
struct RunAsker {
    // The password of the file at path, sealed by another computer; nothing when not given.
    std::function<std::optional<wxString>(const wxString& path)> Password;
    // Whether a copy the user must agree to (see Consent) is merged.
    std::function<bool(const wxString& path, Consent asked)> AgreesToMerge;
    // The data could not be saved: whether to close anyway and lose the changes.
    std::function<bool()> CloseWithoutSaving;
    // The password of the conflict copy at path; the prompt opens copy itself,
    // so its key is derived once.
    std::function<std::optional<wxString>(const wxString& path, DataSession& copy)> CopyPassword;
    // Runs work (a key derivation) while text tells what takes the time; at
    // once when empty.
    std::function<void(const wxString& text, const std::function<void()>& work)> Working;
};

// What a merge of the data folder did, in the order the window shows it.
struct MergeReport {
    struct Step {
        enum class Kind {
            Notice,   // Text replaces the notice
            AddLine,  // Text goes below the notice
            Merged,   // the database took another computer's changes
        };
        Kind What = Kind::Notice;
        wxString Text{};
        std::vector<wxString> LoginIds{};  // Merged: the login ids now held
        MergeSummary Summary{};            // Merged
    };
    std::vector<Step> Steps;
    // Conflict copies merged into the database: a save writes them, and then
    // they go.
    bool CopiesMerged = false;
    // Conflict copies left in place this time, each named in a notice.
    std::vector<wxString> Skipped;
};

// What a save did, for the window to show.
struct SaveReport {
    SaveOutcome Outcome;
    // Written, here or beside; or nothing was to be written.
    bool Saved = false;
    // The window may close: saved, nothing to save, or the changes given up.
    bool MayClose = false;
    // Another computer's changes were merged in: the database holds them.
    bool TookMerged = false;
};

// A run of the program on its data folder, without a window: the folders and
// their lock, the data file's session, the working database, this run's
// passwords and settings, and when it may save. The window asks it.
class DataRun {
public:
    DataRun() = default;
    DataRun(const DataRun&) = delete;
    DataRun& operator=(const DataRun&) = delete;
    ~DataRun();

    // Folders and files
    // Chooses the data folder from the program's path, creating it when the
    // layout says so, and the data file in it.
    void ChooseFolders(const wxString& executablePath);
    // For tests: the data file at path, its folder the data folder.
    void UseDataFile(const wxString& path);
    // Locks the data folder for this run; true when no other run uses it.
    bool LockFolder();
    const DataFolderLock& FolderLock() const { return *Lock; }
    const wxString& DataFolder() const { return Folder; }
    const wxString& LegacyDatabasePath() const { return LegacyDatabase; }
    bool PortableCopy() const { return Portable; }
    // On a write-protected medium: nothing is ever saved.
    bool ReadOnly() const;

    // Stored state
    DataSession& Session()
    {
        Settle();
        return Data;
    }
    const DataSession& Session() const
    {
        Settle();
        return Data;
    }
    WorkingDatabase& Database() { return Db; }
    RunSettings& Settings() { return Values; }
    const RunSettings& Settings() const { return Values; }
    wxString& ApplicationPassword() { return Password; }
    const wxString& LoadedFileVersion() const { return FileVersion; }
    // The Parameters row of these settings, written by appVersion today.
    ParametersText CurrentParameters(const wxString& appVersion, const wxString& today) const;
    // A row's password, version and settings become this run's.
    void TakeParameters(const ParametersText& row);
    // The desktop's settings as the database holds them once a file is in:
    // its header lacks them, its change section may bring them.
    void TakeDesktopSettings();

    // Unlock and fill. The session opens the file, and its password is
    // checked (by the prompt); then the database takes the file:
    // The prompt's check of a sealed file's password, on the prompt's worker
    // while nothing else touches the session. A long file is opened in two
    // steps: its outline (the header and the names) is read at once, and the
    // rest parsed on another thread.
    bool UnlockAndReadAhead(const wxString& typed);
    // The rest of a long file is being parsed: the session is that thread's
    // until WaitForParse.
    bool ParsingBehind() const { return Parsing.valid(); }
    SessionProblem WaitForParse() { return Parsing.get(); }
    // The outline of a long sealed file, its password in its header.
    std::optional<SiteOutline>& EarlyOutline() { return Outline; }
    // The Parameters row of an opened file: parameters (the run's settings
    // with the file's password or the one given at the prompt) with the
    // file's moments; a password changed at the prompt is a change like any
    // other. Throws wxSQLite3Exception.
    void InsertFileParameters(ParametersText parameters);
    // The login ids, the Parameters row and the records of the file the
    // session holds, into the database; the records are then let go, and
    // what a later merge reads against kept, on another thread that the next
    // use of the session waits for; released runs there once they are gone.
    // alongside runs on another thread meanwhile, and may only read the
    // records. Returns the login ids, sorted. Throws wxSQLite3Exception.
    std::vector<wxString> Fill(ParametersText parameters,
                               const std::function<void()>& alongside = {},
                               std::function<void()> released = {});

    // Where the run is
    RunStage Stage() const { return Now; }
    // The password was given: saves may follow, unless the file was refused.
    void Unlocked();
    // The prompt was cancelled.
    void Locked();
    // The file cannot be used: nothing is ever written over it.
    void Refuse();
    // The one answer to "may this run save?", whoever asks.
    bool MaySave() const;

    // Saving. Asks through asker what an attended save must; reports what it did.
    SaveReport Save(SaveMode mode, const RunAsker& asker = {});
    // A merged snapshot into the database and the settings.
    void TakeMerged(const DataFileSnapshot& merged);

    // Other computers
    // Takes in what other computers wrote into the data folder: the data
    // file, when it changed on disk, with the keys this run holds (nothing
    // is asked), then the conflict copies beside it. Without mayAsk nobody
    // may be there: a copy that needs a question or a key of its own is
    // left for the next start. Copies merged are saved by the caller.
    // Nothing is done unless the run may save.
    MergeReport MergeFromFolder(const RunAsker& asker, bool mayAsk);
    // This run's password first, then those given for other computers' files.
    std::vector<wxString> PasswordsToTry() const;
    std::vector<wxString>& OtherPasswords() { return Others; }
    // Copies neither merged again nor asked about again in this run.
    std::set<wxString>& SkippedCopies() { return Skipped; }
    // Conflict copies merged into the database, removed once a save has written them.
    std::vector<wxString>& CopiesAwaitingSave() { return AwaitingSave; }
    // Where this run's data went beside the file; replaced by the next.
    const wxString& BesideCopy() const { return Beside; }
    // The passwords wiped: at the end of the run.
    void ForgetPasswords();

private:
    SaveOutcome SaveOnce(SaveMode mode, const RunAsker& asker);
    void MergeDataFile(MergeReport& report);
    void MergeConflictCopies(const RunAsker& asker, bool mayAsk, MergeReport& report);
    SessionProblem UnlockCopy(DataSession& copy, const RunAsker& asker, bool mayDerive);

    wxString Folder;
    wxString LegacyDatabase;
    bool Portable = false;
    std::unique_ptr<DataFolderLock> Lock;  // held for the whole run
    DataSession Data;                      // the data file: its layout, its key, its saves
    WorkingDatabase Db;
    RunSettings Values;
    wxString Password;
    wxString FileVersion;
    RunStage Now = RunStage::Locked;
    std::vector<wxString> Others;  // of files other computers sealed; wiped at the end
    std::set<wxString> Skipped;
    std::vector<wxString> AwaitingSave;
    wxString Beside;
    std::optional<SiteOutline> Outline;
    // Waits until the session's records are let go behind a fill.
    void Settle() const;

    // Last: the parse ends before the session it reads goes.
    std::future<SessionProblem> Parsing;
    // Behind a fill, once its sites are in: what a merge reads against is
    // worked out and the records go. The session is this thread's until then.
    mutable std::future<void> Settling;
};
