#include "SaveLocalAppDataThread.h"

#include <wx/intl.h>
#include <wx/log.h>

SaveLocalAppDataThread::SaveLocalAppDataThread(const SaveRequest& request)
    : wxThread(wxTHREAD_JOINABLE), Request(request)
{
}

wxThread::ExitCode SaveLocalAppDataThread::Entry()
{
    Result = WriteDataFile(Request);
    return nullptr;
}

wxString SaveLocalAppDataThread::FormatRecord(const wxString& content)
{
    return ::FormatRecord(content);
}

SaveOutcome WriteDataFile(const SaveRequest& request)
{
    SaveOutcome outcome;
    if (!request.SaveAllowed || !request.HasApplicationPassword || request.Database == nullptr ||
        request.Cipher == nullptr) {
        return outcome;
    }
    try {
        const DataFileSnapshot snapshot = request.Database->Snapshot();
        WriteFileAtomically(request.DataFilePath, EncipherDataFile(snapshot, *request.Cipher));
        outcome.Status = SaveOutcome::Result::Written;
    } catch (const DataFileError& e) {
        outcome.Status = SaveOutcome::Result::Failed;
        outcome.Reason = wxString::FromUTF8(e.what());
    } catch (const wxSQLite3Exception& e) {
        // The engine's message names tables and columns, never values.
        outcome.Status = SaveOutcome::Result::Failed;
        outcome.Reason = e.GetMessage();
    }
    return outcome;
}

SaveOutcome SaveLocalAppData(const SaveRequest& request)
{
    SaveOutcome outcome;
    SaveLocalAppDataThread worker(request);
    if (worker.Create() != wxTHREAD_NO_ERROR || worker.Run() != wxTHREAD_NO_ERROR) {
        outcome.Status = SaveOutcome::Result::Failed;
        outcome.Reason = "the save worker could not be started";
    } else {
        worker.Wait(wxTHREAD_WAIT_BLOCK);
        outcome = worker.Outcome();
    }
    if (outcome.Failed()) {
        wxLogError(_("The data file could not be saved: %s"), outcome.Reason);
    }
    return outcome;
}
