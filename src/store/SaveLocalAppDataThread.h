#pragma once

#include "DataSession.h"
#include "WorkingDatabase.h"

#include <wx/thread.h>

#include <optional>
#include <vector>

// What a save needs from its owner. The worker reads it while the owner waits.
struct SaveRequest {
    bool SaveAllowed = false;
    WorkingDatabase* Database = nullptr;
    DataSession* Session = nullptr;  // the file, its layout and its key
    // Passwords to try on a file another computer sealed under its own.
    std::vector<wxString> Passwords;
    // Nobody to ask: a changed file that cannot be opened or merged is left
    // as it is, and this run's data written beside it as a conflict copy.
    bool Unattended = false;
    // The copy this run wrote beside the file before, replaced by the next.
    wxString BesideCopy{};
};

// What decides whether a run may write its data file.
struct RunState {
    bool PasswordAccepted = false;  // the file's password given, or a new one defined
    bool FileRefused = false;       // the file could not be used: a save would replace it
    bool ReadOnly = false;          // on a write-protected medium
};
// The one answer to "may this run save?", whoever asks.
bool MaySave(const RunState& run);

// A save counts as failed until the new file has taken the old one's place.
struct SaveOutcome {
    SaveResult Status = SaveResult::Failed;
    wxString Reason;  // for Failed and CannotMerge; names no secret
    // What was written when another computer's changes were merged in first.
    std::optional<DataFileSnapshot> Merged{};
    MergeSummary Summary{};
    wxString ConflictCopy{};  // for WrittenBeside: where
    Consent Asked = Consent::None;  // for NeedsConsent: what the user is asked
    FileDigest Digest{};            // for NeedsConsent: of the file asked about
    bool Written() const { return Status == SaveResult::Written; }
    bool Failed() const { return Status == SaveResult::Failed; }
};

// Writes the whole working database to the data file on a joinable worker.
class SaveLocalAppDataThread : public wxThread {
public:
    explicit SaveLocalAppDataThread(const SaveRequest& request);
    const SaveOutcome& Outcome() const { return Result; }

protected:
    ExitCode Entry() override;
    // The writer; replaced by tests that need it to fail.
    virtual SaveOutcome Write(const SaveRequest& request);

private:
    SaveRequest Request;
    SaveOutcome Result;
};

// The writer itself, on the calling thread. A database without an application
// password is never written: its file could not be opened again.
SaveOutcome WriteDataFile(const SaveRequest& request);

// Runs a save worker and waits for it without processing events. A failure is
// also reported through the toolkit's error log.
SaveOutcome SaveLocalAppData(const SaveRequest& request);
SaveOutcome RunSaveWorker(SaveLocalAppDataThread& worker);
