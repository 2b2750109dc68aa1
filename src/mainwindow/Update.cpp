// The update check: started at the end of start-up, polled by the update timer.
#include "Clavorium.h"

#include "NewVersion.h"

#include <wx/msgdlg.h>

void Clavorium::StartUpdateCheck()
{
    if (Updates.Host.empty()) {
        return;  // built without an update server
    }
    UpdateTimer.SetOwner(this, ID_UPDATE_TIMER);
    NewVersionDTX dtx;
    dtx.ProductName = ProductName;
    dtx.DownloadFolder = DataFolder;
    dtx.ArchiveExtension = ".zip";
    dtx.CurrentVersion = CurrentVersion;
    dtx.CurrentVersionKey = CurrentVersionKey;
    dtx.InterfaceLanguage = InterfaceLanguage;
    dtx.Font = GetFont();
    dtx.Server = Updates;
    UpdateDialog = new NewVersion(this, dtx);
    UpdateDialog->StartVersionCheck();
    UpdateTimer.Start(50);
}

void Clavorium::OnUpdateTimer(wxTimerEvent&)
{
    switch (UpdateDialog->GetUpdateStatus()) {
        case NewVersion::RequestFailed:
        case NewVersion::NoNewerVersion:
            UpdateTimer.Stop();
            break;
        case NewVersion::NewerVersionFound:
            UpdateDialog->SetUpdateStatus(NewVersion::Working);
            UpdateTimer.Stop();
            UpdateDialog->ProbeArchive();
            UpdateTimer.Start(50);
            break;
        case NewVersion::ArchiveAvailable:
            UpdateDialog->SetUpdateStatus(NewVersion::Working);
            UpdateTimer.Stop();
            OfferNewVersion();
            break;
        default:
            break;
    }
}

void Clavorium::OfferNewVersion()
{
    wxMessageDialog question(this, UpdateDialog->Question(), _("New version"), wxYES_NO | wxCENTRE);
    question.SetYesNoLabels(_("Download"), _("Not now"));
    if (question.ShowModal() != wxID_YES) {
        return;  // nothing recorded: the next start asks again
    }
    if (UpdateDialog->ShowModal() == wxID_OK) {
        Close();
    }
}
