// The clipboard hand-over of passwords, the two count-downs and closing.
#include "Clavorium.h"

#include "AppPassword.h"
#include "ModalWindows.h"
#include "Records.h"
#include "SiteListView.h"
#include "UiHelpers.h"
#include "WipeString.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/textctrl.h>

#include <vector>

bool Clavorium::PutClipboardText(const wxString& text, bool secret)
{
    if (Clipboard.Put(text, secret)) {
        return true;
    }
    ShowMessage(this, _("The clipboard is not available; nothing was copied."));
    return false;
}

bool Clavorium::EmptyClipboardIfOurs()
{
    return Clipboard.EmptyIfOurs();
}

void Clavorium::ShowShutdownCountdown()
{
    Countdowns->ShutdownField->ChangeValue(DecimalText(ShutdownCountdown));
}

void Clavorium::RestartShutdownCountdown()
{
    ShutdownCountdown = static_cast<int>(SecondsToShutApplication);
    ShowShutdownCountdown();
    ShutdownTimer.Start(1000);
}

void Clavorium::PauseShutdownCountdown()
{
    ShutdownTimer.Stop();
    Countdowns->ShutdownField->Clear();
}

void Clavorium::ResumeShutdownCountdown()
{
    // A count-down that never ran (first start) would close at the next tick.
    if (ShutdownCountdown <= 0) {
        RestartShutdownCountdown();
    } else {
        ShutdownTimer.Start(1000);
    }
}

void Clavorium::CancelPendingCopy()
{
    EraseTimer.Stop();
    EraseCountdown = 0;  // "Keep open" must not revive a cancelled copy
    Countdowns->EraseField->Clear();
    EmptyClipboardIfOurs();
    WipeString(CurrentPassword);
    Commands->Settings->Enable();
}

void Clavorium::ReportUpdateFailure()
{
    ShowMessage(this, _("Update failed. Nothing was changed."));
}

void Clavorium::OnCopyPasswordClick(wxCommandEvent&)
{
    Steps->LoginId->SetBackgroundColour(wxColour("#C0C0C0"));
    Steps->LoginId->SetForegroundColour(wxColour("#000000"));
    Steps->LoginId->SetFocus();
    Update();

    try {
        const wxString name = SelectedLine();
        CurrentPassword = name.empty() ? wxString() : WorkingDb.ReadPassword(name).value_or("");
    } catch (const wxSQLite3Exception&) {
        ReportUpdateFailure();
        return;
    }
    Steps->CopyPassword->SetFocus();
    HandOverSecret(CurrentPassword);
}

void Clavorium::HandOverSecret(const wxString& secret)
{
    Commands->Settings->Disable();
    if (!PutClipboardText(secret, true)) {
        // Nothing to erase: no green box, and the settings stay open to change.
        Commands->Settings->Enable();
        RestartShutdownCountdown();
        return;
    }
    EraseCountdown = static_cast<int>(SecondsToErasePassword);
    Countdowns->EraseField->ChangeValue(DecimalText(EraseCountdown));
    Fit();
    if (!Countdowns->KeepOpen->GetValue()) {
        EraseTimer.Start(1000);
    }
    Update();
    ShutdownCountdown = static_cast<int>(SecondsToErasePassword + SecondsShutoffLag);
    ShowShutdownCountdown();
    Update();
    ShutdownTimer.Start(1000);
}

void Clavorium::OnEraseTimer(wxTimerEvent&)
{
    if (EraseCountdown > 0) {
        --EraseCountdown;
        Countdowns->EraseField->ChangeValue(DecimalText(EraseCountdown));
        Update();
    }
    // A delay of 0 or less read from a file must not keep the password forever.
    if (EraseCountdown > 0) {
        return;
    }
    // The clipboard may be held elsewhere for a moment: try again next tick.
    if (!EmptyClipboardIfOurs()) {
        return;
    }
    EraseTimer.Stop();
    WipeString(CurrentPassword);
    Countdowns->EraseField->Clear();
    SiteList->SetSelection(wxNOT_FOUND);
    SiteButtons->Modify->Disable();
    SiteButtons->ModifyCopy->Disable();
    SiteButtons->Remove->Disable();
    Steps->ConnectLink->Disable();
    Commands->Settings->Enable();
    if (ShowErasedMessage) {
        ShutdownTimer.Stop();
        ShowErasedNotice();
        ResumeShutdownCountdown();
    }
}

void Clavorium::OnKeepOpenClick(wxCommandEvent&)
{
    if (Countdowns->KeepOpen->GetValue()) {
        ShutdownTimer.Stop();
        EraseTimer.Stop();
        return;
    }
    ResumeShutdownCountdown();
    if (EraseCountdown >= 1) {
        EraseTimer.Start(1000);
    }
}

void Clavorium::OnShutdownTimer(wxTimerEvent&)
{
    // Reading the help is using the program: the red box waits. The desktop's
    // lock or sleep does not.
    if (HelpShown() && !ClosingFor) {
        return;
    }
    // Closing with the desktop waits only for a modal window to end.
    if (ShutdownCountdown > 0 && !ClosingFor) {
        --ShutdownCountdown;
        ShowShutdownCountdown();
    }
    if (ShutdownCountdown > 0 && !ClosingFor) {
        return;
    }
    ShutDownUnattended();
}

void Clavorium::ShutDownUnattended()
{
    // The update offer came unasked: it must not keep the data open. Answered "Not now",
    // its loop ends and the next tick closes.
    DismissUpdateQuestion();
    // Closing under a modal dialog would destroy the window beneath it: wait
    // for the dialog to end.
    if (ModalWindowOpen()) {
        return;
    }
    ShutdownTimer.Stop();
    if (SaveData(true)) {
        ClosingUnattended = true;
        Close();
        return;
    }
    // Nobody may be there, and the data could not be saved: nothing of it
    // stays on screen until the password is given again.
    LockUntilPassword();
}

void Clavorium::LockUntilPassword()
{
    std::vector<wxWindow*> hidden;
    for (wxWindow* child : GetChildren()) {
        if (!child->IsTopLevel() && child->IsShown()) {
            child->Hide();
            hidden.push_back(child);
        }
    }
    Layout();
    Refresh();
    while (true) {
        AppPasswordDTX dtx;
        dtx.Font = GetFont();
        // As a reference prompt: knowing the password is asked, not changing it.
        dtx.Mode = AppPasswordDTX::ReferenceMode;
        dtx.Title = ProductName + _(" - Password");
        dtx.StoredPassword = ApplicationPassword;
        AppPassword dialog(this, AppPassword::ID, _("App Password"), wxDefaultPosition,
                           wxSize(400, 300));
        dialog.SetDTX(dtx);
        if (dialog.ShowModal() == wxID_OK) {
            break;
        }
        // Cancelled: the close is tried again, and may give the changes up.
        if (SaveData()) {
            Close();
            return;
        }
    }
    for (wxWindow* child : hidden) {
        child->Show();
    }
    Layout();
    MoveToAnchor();
    RestartShutdownCountdown();
}

void Clavorium::OnIconize(wxIconizeEvent&)
{
    if (MinimisedFlag) {
        MinimisedFlag = false;
        ResumeShutdownCountdown();
    } else {
        MinimisedFlag = true;
        ShutdownTimer.Stop();
    }
}

void Clavorium::OnQuitClick(wxCommandEvent&)
{
    Close();
}

void Clavorium::OnCloseWindow(wxCloseEvent& event)
{
    CloseHelp();
    EmptyClipboardIfOurs();
    if (!SaveData(ClosingUnattended) && event.CanVeto()) {
        event.Veto();
        return;
    }
    // Sleep may come now that the data is saved.
    Desktop.reset();
    EraseTimer.Stop();
    StartupTimer.Stop();
    ShutdownTimer.Stop();
    TypeTimer.Stop();
    FocusTimer.Stop();
    UpdateTimer.Stop();
    MergeTimer.Stop();
    FolderWatcher.reset();
    for (auto& password : OtherPasswords) {
        WipeString(password);
    }
    WorkingDb.Close();
    Destroy();
}
