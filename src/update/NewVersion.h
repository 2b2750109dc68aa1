#pragma once

#include "HttpRequest.h"
#include "InstallerCheck.h"
#include "UpdateServer.h"

#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/intl.h>
#include <wx/object.h>
#include <wx/timer.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>

class wxButton;
class wxCloseEvent;
class wxGauge;
class wxStaticText;

enum NewVersionWindowId {
    ID_NEW_VERSION_GAUGE = 10093,
};

// What the new-version dialog gets from the main window.
class NewVersionDTX : public wxObject {
public:
    wxString ProductName;
    wxString DownloadFolder;  // ends with a separator
    wxString ArchiveExtension;
    wxString CurrentVersion;     // "1.634"
    wxString CurrentVersionKey;  // "1634"
    wxString InterfaceLanguage;
    wxFont Font;
    UpdateServer Server;
    long StallSeconds = 30;  // a download that receives nothing for this long fails
};

// Asks the update server for the latest version and, once shown, downloads its archive and
// runs the signed installer inside. Created hidden at start and kept for the run; the main
// window polls GetUpdateStatus(). However the dialog ends (Cancel, Escape, the close box), the
// transfer stops and nothing fetched stays behind.
class NewVersion : public wxDialog {
public:
    enum Status {
        Working = -1,
        RequestFailed = 0,
        NewerVersionFound = 1,
        NoNewerVersion = 2,
        ArchiveAvailable = 3,
    };
    enum Kind {
        ArchiveProbe = 0,
        ArchiveDownload = 1,
        LatestVersionFile = 2,
    };

    NewVersion(wxWindow* parent, const NewVersionDTX& dtx, wxWindowID id = wxID_ANY,
               const wxString& caption = _("New version"));
    ~NewVersion() override;

    void StartVersionCheck();
    // Asks whether the newer version's archive can be fetched.
    void ProbeArchive();

    int GetUpdateStatus() const { return UpdateStatus; }
    void SetUpdateStatus(int status) { UpdateStatus = status; }
    int GetRequestKind() const { return RequestKind; }
    const wxString& GetLatestVersion() const { return LatestVersion; }
    const wxString& GetWhatIsNewText() const { return WhatIsNewText; }
    const wxString& GetArchiveUrl() const { return ArchiveUrl; }
    // The question put to the user about the newer version.
    wxString Question() const;

    // Runs when the dialog is shown modally: starts the download.
    bool TransferDataToWindow() override;
    void EndModal(int returnCode) override;
    // Checks the archive on a worker thread; the installer runs once it is found sound.
    void InstallDownloadedArchive(const wxString& path);
    bool IsWorking() const { return Request != nullptr || Extraction.valid(); }

private:
    void CreateControls();
    void StartRequest(int kind, const wxString& url, const HttpRequest::Options& options);
    bool IsCurrent(const HttpRequestEvent& event) const;
    void DownloadFailed(const wxString& why);
    void Refuse(const wxString& archivePath);
    void RunInstaller(const ExtractedInstaller& installer);
    // Stops the transfer and the archive check, and deletes what they left.
    void StopWork();

    void OnRequestState(HttpRequestEvent& event);
    void OnRequestData(HttpRequestEvent& event);
    void OnProgressTimer(wxTimerEvent& event);
    void OnCloseClick(wxCommandEvent& event);
    void OnCancelClick(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    NewVersionDTX Data;
    wxString LatestVersion;
    wxString LatestVersionLabel;
    wxString ArchiveUrl;
    wxString WhatIsNewText;
    std::string ReceivedBody;
    std::unique_ptr<HttpRequest> Request;
    int RequestKind = LatestVersionFile;
    int UpdateStatus = Working;
    wxTimer ProgressTimer;
    wxString UpdateFolder;  // private, in the download folder; the download and its installer
    wxString ArchivePath;   // the archive being checked
    std::atomic<bool> StopExtraction{false};
    std::future<ExtractedInstaller> Extraction;

    wxStaticText* DownloadLabel = nullptr;
    wxGauge* Gauge = nullptr;
    wxButton* CloseButton = nullptr;
    wxButton* CancelButton = nullptr;
};
