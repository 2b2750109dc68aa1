// The update check: started at the end of start-up, polled by the update timer.
#include "Clavorium.h"

#include "InstallerCheck.h"
#include "ModalWindows.h"
#include "NewVersion.h"

#include <wx/msgdlg.h>

#include <gtk/gtk.h>

void Clavorium::StartUpdateCheck()
{
    // Without a key nothing downloaded could ever run: offering it would only waste the
    // user's time.
    PublicKey key{};
    if (Updates.Host.empty() || !ParsePublicKey(Updates.PublicKeyHex, key)) {
        return;
    }
    UpdateTimer.SetOwner(this, ID_UPDATE_TIMER);
    NewVersionDTX dtx;
    dtx.ProductName = ProgramIdentity::ProductName;
    dtx.DownloadFolder = Run.DataFolder();
    dtx.ArchiveExtension = ".zip";
    dtx.CurrentVersion = ProgramIdentity::CurrentVersion();
    dtx.CurrentVersionKey = ProgramIdentity::CurrentVersionKey();
    dtx.InterfaceLanguage = Language.LocaleName.Left(2);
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
            // Not over another dialog: the user did not ask, and closing under a stack of
            // dialogs is what the red box must never have to do.
            if (ModalWindowOpen()) {
                break;
            }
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
    UpdateQuestion = &question;
    const int answer = question.ShowModal();
    UpdateQuestion = nullptr;
    if (answer != wxID_YES) {
        return;  // nothing recorded: the next start asks again
    }
    if (UpdateDialog->ShowModal() == wxID_OK) {
        // Once this handler has returned, as the Quit button would.
        QueueEvent(new wxCommandEvent(wxEVT_BUTTON, ID_QUIT));
    }
}

void Clavorium::DismissUpdateQuestion()
{
    // The toolkit's message box runs its own loop, which only an answer ends.
    if (UpdateQuestion != nullptr && UpdateQuestion->GetHandle() != nullptr) {
        gtk_dialog_response(GTK_DIALOG(UpdateQuestion->GetHandle()), GTK_RESPONSE_NO);
    }
}
