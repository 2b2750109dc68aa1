#include "SaveLocalAppDataThread.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <new>
#include <utility>

// The request is copied, but the database and session it points to are not: both must outlive the
// worker.
SaveLocalAppDataThread::SaveLocalAppDataThread(const SaveRequest& request)
    : wxThread(wxTHREAD_JOINABLE), Request(request)
{
}

wxThread::ExitCode SaveLocalAppDataThread::Entry()
{
    // Nothing may leave the worker: an exception here would end the program
    // without a word, and the run's changes with it.
    try {
        Result = Write(Request);
    } catch (const std::bad_alloc&) {
        Result.Status = SaveResult::Failed;
        Result.Reason = "not enough memory";
    } catch (...) {
        // An exception's own text may quote a value: keep it out of the report.
        Result.Status = SaveResult::Failed;
        Result.Reason = "an unexpected error";
    }
    return nullptr;
}

SaveOutcome SaveLocalAppDataThread::Write(const SaveRequest& request)
{
    return WriteDataFile(request);
}

bool MaySave(const RunState& run)
{
    return run.PasswordAccepted && !run.FileRefused && !run.ReadOnly;
}

SaveOutcome WriteDataFile(const SaveRequest& request)
{
    SaveOutcome outcome;
    if (!request.SaveAllowed || request.Database == nullptr || request.Session == nullptr) {
        outcome.Status = SaveResult::NotAllowed;
        return outcome;
    }
    try {
        WorkingDatabase& database = *request.Database;
        const DataFileSnapshot frame = database.SnapshotWithoutSites();
        if (frame.Parameters.ApplicationPassword.empty()) {
            outcome.Status = SaveResult::NotAllowed;
            return outcome;
        }
        // Every site is read into memory only when another computer's save
        // is to be merged, or for a copy beside.
        const DataSession::Source ours{[&frame] { return frame; },
                                       [&database] { return database.StreamSitesForSaving(); },
                                       [&database] { return database.Snapshot(); }};
        SaveAnswer answer = request.Session->Save(ours, request.Passwords);
        outcome.Status = answer.Status;
        outcome.Reason = answer.Reason;
        outcome.Merged = std::move(answer.Merged);
        outcome.Summary = answer.Summary;
        outcome.Asked = answer.Asked;
        outcome.Digest = answer.Digest;
        if (outcome.Status == SaveResult::Written || outcome.Status == SaveResult::Failed) {
            return outcome;
        }
        if (request.Unattended) {
            outcome.ConflictCopy =
                request.Session->WriteConflictCopy(database.Snapshot(), request.BesideCopy);
            outcome.Status = SaveResult::WrittenBeside;
        }
    } catch (const DataFileError& e) {
        outcome.Reason = wxString::FromUTF8(e.what());
    } catch (const wxSQLite3Exception& e) {
        // The engine's message names tables and columns, never values.
        outcome.Reason = e.GetMessage();
    }
    return outcome;
}

SaveOutcome RunSaveWorker(SaveLocalAppDataThread& worker)
{
    SaveOutcome outcome;
    // Run is not tried when Create fails, and the worker's own outcome is read only after a start
    // that worked.
    if (worker.Create() != wxTHREAD_NO_ERROR || worker.Run() != wxTHREAD_NO_ERROR) {
        outcome.Reason = "the save worker could not be started";
    } else {
        worker.Wait(wxTHREAD_WAIT_BLOCK);
        outcome = worker.Outcome();
    }
    // Logged on the waiting thread and not in the worker, whichever way the save failed.
    if (outcome.Failed()) {
        wxLogError(_("The data file could not be saved: %s"), outcome.Reason);
    }
    return outcome;
}

SaveOutcome SaveLocalAppData(const SaveRequest& request)
{
    SaveLocalAppDataThread worker(request);
    return RunSaveWorker(worker);
}
