/*
 * Runs the program's update: it reads the latest version from the server, probes for the archive,
 * then downloads it, extracts the signed installer and runs it. One request exists at a time;
 * RequestKind says which step its events belong to, and UpdateStatus records the outcome of the
 * check and the probe. The version check must find a newer version first, since that fills in
 * ArchiveUrl and the label the later steps use. Showing the dialog starts the download through
 * TransferDataToWindow. Extraction runs on a worker thread that the progress timer polls, and
 * StopWork tears everything down.
 */
#include "NewVersion.h"

#include "HelpPages.h"
#include "InstallerCheck.h"
#include "LeftoverFiles.h"
#include "UiHelpers.h"
#include "VersionCheck.h"

#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <chrono>

NewVersion::NewVersion(wxWindow* parent, const NewVersionDTX& dtx, wxWindowID id,
                       const wxString& caption)
    : Data(dtx), ProgressTimer(this)
{
    // Button and other command events stop at this dialog instead of travelling on to the parent
    // window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    Create(parent, id, caption, wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP | wxTAB_TRAVERSAL);
    CreateControls();
    SetHelpPage(this, helppage::NewVersion);
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    CentreOnParent();
    Hide();

    Bind(EVT_HTTP_REQUEST_STATE, &NewVersion::OnRequestState, this);
    Bind(EVT_HTTP_REQUEST_DATA, &NewVersion::OnRequestData, this);
    Bind(wxEVT_TIMER, &NewVersion::OnProgressTimer, this, ProgressTimer.GetId());
    Bind(wxEVT_BUTTON, &NewVersion::OnCloseClick, this, wxID_CLOSE);
    Bind(wxEVT_BUTTON, &NewVersion::OnCancelClick, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &NewVersion::OnCloseWindow, this);
}

// The worker uses this object's StopExtraction flag, so it must have ended before the members are
// destroyed; StopWork waits for it.
NewVersion::~NewVersion()
{
    StopWork();
}

void NewVersion::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    const int centred = wxALIGN_CENTER_HORIZONTAL | wxALL;

    top->Add(new wxStaticText(this, wxID_STATIC, _("Checking for a new version")), 0, centred, 5);
    top->Add(5, 5);
    top->Add(new wxStaticText(this, wxID_STATIC, Data.Server.Host, wxDefaultPosition, wxDefaultSize,
                              wxALIGN_CENTRE_HORIZONTAL),
             0, centred, 5);
    top->Add(5, 5);
    // Stays empty until TransferDataToWindow names the version; DownloadFailed later reuses it for
    // the reason.
    DownloadLabel = new wxStaticText(this, wxID_STATIC, wxEmptyString, wxDefaultPosition,
                                     wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    top->Add(DownloadLabel, 0, centred, 5);
    top->Add(5, 5);
    Gauge = new wxGauge(this, ID_NEW_VERSION_GAUGE, 50, wxDefaultPosition, wxSize(350, 10),
                        wxGA_HORIZONTAL);
    Gauge->SetValue(0);
    SetAccessibleName(Gauge, _("Download progress"));
    top->Add(Gauge, 0, centred, 5);
    top->Add(5, 20, 0, centred, 5);

    // Escape presses Cancel while it is shown, and closes the dialog once it is not.
    CancelButton = new wxButton(this, wxID_CANCEL, _("Cancel"));
    top->Add(CancelButton, 0, centred, 5);
    // Shown when the download fails: a stay-on-top dialog may get no title bar to close it by.
    CloseButton = new wxButton(this, wxID_CLOSE, _("Close"));
    CloseButton->Hide();
    top->Add(CloseButton, 0, centred, 5);
}

// Every request goes through here, so each one uses the trust store from Data. The kind is
// recorded before Start, as the event handlers choose their action by it, and assigning the new
// request destroys the one before it.
void NewVersion::StartRequest(int kind, const wxString& url, const HttpRequest::Options& options)
{
    RequestKind = kind;
    HttpRequest::Options settings = options;
    settings.TrustStoreFile = Data.Server.TrustStoreFile;
    Request = std::make_unique<HttpRequest>(this, url, settings);
    Request->Start();
}

bool NewVersion::IsCurrent(const HttpRequestEvent& event) const
{
    // A request replaced meanwhile may still have events on their way.
    return Request && event.GetId() == Request->GetId();
}

void NewVersion::StartVersionCheck()
{
    UpdateStatus = Working;
    // OnRequestData appends to this, so the remains of an earlier check would be read as the start
    // of the new answer.
    ReceivedBody.clear();
    HttpRequest::Options options;
    options.Store = HttpRequest::Storage::None;
    options.MaxBytes = MaxLatestVersionBytes;
    StartRequest(LatestVersionFile, LatestVersionUrl(Data.Server.Host, Data.ProductName), options);
    Gauge->SetValue(0);
    // Progress is given in percent, so the range must be 100 instead of the 50 the gauge was made
    // with.
    Gauge->SetRange(100);
}

// Needs ArchiveUrl, which OnRequestState sets when the version check ends with NewerVersionFound.
void NewVersion::ProbeArchive()
{
    // The headers tell whether the archive can be fetched; its bytes come with "Download".
    HttpRequest::Options options;
    options.HeadersOnly = true;
    options.MaxBytes = MaxArchiveBytes;
    StartRequest(ArchiveProbe, ArchiveUrl, options);
}

// Only meaningful once the version check has completed, since the version and the news text both
// come from its answer.
wxString NewVersion::Question() const
{
    return NewVersionQuestion(
        _("You are using version c*urrent of a*pp. Version n*ew is available\n\nWhatIsNew"),
        Data.ProductName, Data.CurrentVersion, LatestVersion, WhatIsNewText);
}

void NewVersion::OnRequestData(HttpRequestEvent& event)
{
    if (!IsCurrent(event) || RequestKind != LatestVersionFile) {
        return;
    }
    // The body may come in several pieces: read what has arrived so far as a whole.
    ReceivedBody += event.GetData();
    // Parsing the whole body each time copes with a cut anywhere: if "1635" arrives as "16" and
    // "35", the second pass sees it complete.
    const wxString body = DecodeLatestVersionBody(ReceivedBody);
    LatestVersion = ParseLatestVersion(body);
    WhatIsNewText = CutWhatIsNew(body);
}

void NewVersion::OnRequestState(HttpRequestEvent& event)
{
    if (!IsCurrent(event)) {
        return;
    }
    if (event.GetState() == HttpRequest::State::Failed) {
        // The reason has to be read from the request before it is reset below.
        wxString why;
        if (Request->Stalled()) {
            why = wxString::Format(_("Nothing arrived for %ld seconds: the download was stopped."),
                                   Data.StallSeconds);
        } else if (Request->TooSlow()) {
            why = _("The download was slower than 1 KiB a second: it was stopped.");
        }
        Request.reset();
        UpdateStatus = RequestFailed;
        // Only the download has a visible dialog to explain itself in; a failed check or probe is
        // reported through UpdateStatus alone.
        if (RequestKind == ArchiveDownload) {
            DownloadFailed(why);
        }
        return;
    }
    if (event.GetState() != HttpRequest::State::Completed) {
        return;
    }
    switch (RequestKind) {
        case LatestVersionFile:
            Request.reset();
            if (IsUsableVersion(LatestVersion) &&
                IsNewerVersion(Data.CurrentVersionKey, LatestVersion)) {
                LatestVersionLabel = VersionLabel(LatestVersion);
                // The leading :: picks the free function, which the member of the same name would
                // otherwise hide.
                ArchiveUrl = ::ArchiveUrl(Data.Server.Host, Data.ProductName, LatestVersion,
                                          Data.ArchiveExtension);
                UpdateStatus = NewerVersionFound;
            } else {
                UpdateStatus = NoNewerVersion;
            }
            break;
        case ArchiveProbe:
            Request.reset();
            UpdateStatus = ArchiveAvailable;
            break;
        case ArchiveDownload: {
            // Taking the file must come before the reset, because a request deletes its temporary
            // file when destroyed.
            const wxString downloaded = Request->TakeDataFile();
            Request.reset();
            Gauge->SetValue(100);
            // Named by the program, not by the server: the name is a path in the data folder.
            const wxString archive =
                wxFileName(UpdateFolder,
                           ArchiveFileName(Data.ProductName, LatestVersion, Data.ArchiveExtension))
                    .GetFullPath();
            if (wxFileExists(archive)) {
                wxRemoveFile(archive);
            }
            // Both names lie in UpdateFolder, so this is a move within one folder. If it fails,
            // the download is deleted here, as the request no longer owns it.
            if (!wxRenameFile(downloaded, archive, true)) {
                wxRemoveFile(downloaded);
                Refuse(archive);
                return;
            }
            InstallDownloadedArchive(archive);
            break;
        }
    }
}

// wxWidgets calls this as the dialog opens, so opening it is what starts the download.
bool NewVersion::TransferDataToWindow()
{
    if (Data.Font.IsOk()) {
        ApplyFontRecursively(this, Data.Font);
    }
    Layout();
    Fit();
    CentreOnParent();
    wxString label = _("Downloading version %");
    label.Replace("%", LatestVersionLabel);
    DownloadLabel->SetLabel(label);
    // The dialog can be shown again after a failure, which left Close in the place of Cancel.
    CancelButton->Show();
    CloseButton->Hide();
    Layout();
    Fit();

    // A folder of its own: a crash leaves it for the next start's clean-up, which
    // touches nothing else the user keeps beside the data file.
    UpdateFolder = MakeUpdateFolder(Data.DownloadFolder);
    // The dialog still opens without a folder, showing the reason and the Close button; neither a
    // request nor the timer is started.
    if (UpdateFolder.empty()) {
        DownloadFailed(_("No folder could be made for the download."));
        return wxDialog::TransferDataToWindow();
    }
    HttpRequest::Options options;
    options.Store = HttpRequest::Storage::File;
    options.TempFolder = UpdateFolder;
    options.TempSuffix = Data.ArchiveExtension;
    options.MaxBytes = MaxArchiveBytes;
    options.StallSeconds = Data.StallSeconds;
    StartRequest(ArchiveDownload, ArchiveUrl, options);
    ProgressTimer.Start(100);
    return wxDialog::TransferDataToWindow();
}

void NewVersion::OnProgressTimer(wxTimerEvent&)
{
    // A future without a shared state must not be waited on, hence valid() first. Waiting zero
    // seconds only asks whether the worker has finished, so the window never freezes here.
    if (Extraction.valid() &&
        Extraction.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        // The timer stops before anything that may run an event loop, such as the message in
        // Refuse. Extraction.get() then leaves the future invalid, so StopWork will not collect
        // the result again.
        ProgressTimer.Stop();
        const ExtractedInstaller installer = Extraction.get();
        if (installer.Problem != InstallerProblem::None) {
            Refuse(ArchivePath);
            return;
        }
        RunInstaller(installer);
        return;
    }
    if (!Request) {
        return;
    }
    const std::int64_t expected = Request->GetBytesExpectedToReceive();
    // The expected size may be unknown, and zero must not be divided by. Multiplying before
    // dividing keeps the percentage: 30 of 120 bytes gives 25, while dividing first would give 0.
    if (expected > 0) {
        Gauge->SetValue(static_cast<int>(Request->GetBytesReceived() * 100 / expected));
        Refresh();
        Update();
    }
}

// Leaves the dialog open so that the user can read the reason; an empty why keeps the label as it
// was.
void NewVersion::DownloadFailed(const wxString& why)
{
    ProgressTimer.Stop();
    if (!why.empty()) {
        DownloadLabel->SetLabel(why);
    }
    CancelButton->Hide();
    CloseButton->Show();
    Layout();
    Fit();
}

void NewVersion::Refuse(const wxString& archivePath)
{
    // There may be no such file, for instance when OnRequestState could not rename the download to
    // this name.
    if (wxFileExists(archivePath)) {
        wxRemoveFile(archivePath);
    }
    // Some callers pass ArchivePath itself, and archivePath is then a reference to it: clearing
    // must wait until the file has been removed.
    ArchivePath.clear();
    ShowMessage(this, _("Could not extract the installation file. Please retry later."));
    if (IsModal()) {
        EndModal(wxID_CANCEL);
    }
}

void NewVersion::InstallDownloadedArchive(const wxString& path)
{
    // Recorded before the worker starts, so that StopWork can delete the archive if the user
    // cancels during extraction.
    ArchivePath = path;
    // An earlier StopWork may have left the flag set, which would stop the new extraction at once.
    StopExtraction = false;
    // Inflating up to the size limit takes a while: the dialog stays responsive meanwhile,
    // and Cancel stops the work.
    const SignedArchive archive{path, UpdateFolder, Data.Server.PublicKeyHex, LatestVersion,
                                MaxArchiveBytes};
    // The archive's details are copied into the lambda because this function returns while the
    // worker still runs. std::launch::async matters: a deferred task would never report ready to
    // the timer's poll.
    Extraction = std::async(std::launch::async, [archive, this] {
        return ExtractSignedInstaller(archive, &StopExtraction);
    });
    ProgressTimer.Start(100);
}

void NewVersion::RunInstaller(const ExtractedInstaller& installer)
{
    // An argument vector, no shell: the path is never parsed as a command line.
    const std::wstring program = installer.Path.ToStdWstring();
    // wxExecute finds the end of the arguments by the null pointer, and program must outlive the
    // call because the first entry points into it.
    const wchar_t* const arguments[] = {program.c_str(), L"/SILENT", nullptr};
    // A data folder on a file system that forbids running programs: the program stays.
    const bool started =
        wxFileName::IsFileExecutable(installer.Path) && wxExecute(arguments, wxEXEC_SYNC) != -1;
    // wxEXEC_SYNC returned only after the installer ended, so its file is no longer needed. The
    // call gives the exit code, or -1 when the program could not be run, so any other code counts
    // as started.
    RemoveExtractedInstaller(installer);
    if (!started) {
        Refuse(ArchivePath);
        return;
    }
    // The archive goes before the folder that holds it, and the cleared paths tell the StopWork
    // inside EndModal that nothing is left to delete.
    wxRemoveFile(ArchivePath);
    ArchivePath.clear();
    RemoveUpdateFolder(UpdateFolder);
    UpdateFolder.clear();
    if (IsModal()) {
        EndModal(wxID_OK);
    }
}

// Runs from EndModal and again from the destructor, so it resets what it has dealt with and checks
// what remains.
void NewVersion::StopWork()
{
    ProgressTimer.Stop();
    Request.reset();  // stops the transfer and deletes its temporary file
    if (Extraction.valid()) {
        // The flag must be set before get(), which blocks until the worker returns. The worker may
        // have finished just before, so an installer it wrote is removed too, and the archive is
        // deleted only once nobody reads it.
        StopExtraction = true;
        RemoveExtractedInstaller(Extraction.get());
    }
    if (!ArchivePath.empty() && wxFileExists(ArchivePath)) {
        wxRemoveFile(ArchivePath);
    }
    ArchivePath.clear();
    RemoveUpdateFolder(UpdateFolder);
    UpdateFolder.clear();
}

// Overridden so that each way of ending the dialog, by button, close box, refusal or success,
// stops the transfer and the worker before the modal loop ends.
void NewVersion::EndModal(int returnCode)
{
    StopWork();
    wxDialog::EndModal(returnCode);
}

void NewVersion::OnCloseClick(wxCommandEvent&)
{
    // Close does nothing while a request exists; stopping a running download is left to Cancel and
    // the close box.
    if (!Request && IsModal()) {
        EndModal(wxID_CANCEL);
    }
}

void NewVersion::OnCancelClick(wxCommandEvent&)
{
    if (IsModal()) {
        EndModal(wxID_CANCEL);
    }
}

void NewVersion::OnCloseWindow(wxCloseEvent& event)
{
    // The close box cancels a download under way like the Cancel button; the dialog is kept
    // for the run.
    if (IsModal()) {
        // A close that cannot be vetoed, as when the program is being shut down, has to destroy
        // the window; its destructor then stops any work. Otherwise a dialog that is not modal is
        // merely hidden.
        EndModal(wxID_CANCEL);
    } else if (!event.CanVeto()) {
        Destroy();
    } else {
        Hide();
    }
}
