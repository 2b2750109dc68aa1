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
    ShutdownCountField->ChangeValue(DecimalText(ShutdownCountdown));
}

void Clavorium::RestartShutdownCountdown()
{
    ShutdownCountdown = static_cast<int>(Run.Settings().SecondsToShutApplication);
    ShowShutdownCountdown();
    ShutdownTimer.Start(1000);
}

void Clavorium::PauseShutdownCountdown()
{
    ShutdownTimer.Stop();
    ShutdownCountField->Clear();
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
    EraseCountField->Clear();
    EmptyClipboardIfOurs();
    WipeString(CurrentPassword);
    SettingsButton->Enable();
}

void Clavorium::ReportUpdateFailure()
{
    ShowMessage(this, _("Update failed. Nothing was changed."));
}

void Clavorium::OnCopyPasswordClick(wxCommandEvent&)
{
    LoginIdField->SetBackgroundColour(wxColour("#C0C0C0"));
    LoginIdField->SetForegroundColour(wxColour("#000000"));
    LoginIdField->SetFocus();
    Update();

    try {
        const wxString name = SelectedLine();
        CurrentPassword =
            name.empty() ? wxString() : Run.Database().ReadPassword(name).value_or("");
    } catch (const wxSQLite3Exception&) {
        ReportUpdateFailure();
        return;
    }
    CopyPasswordButton->SetFocus();
    HandOverSecret(CurrentPassword);
}

void Clavorium::HandOverSecret(const wxString& secret)
{
    SettingsButton->Disable();
    if (!PutClipboardText(secret, true)) {
        // Nothing to erase: no green box, and the settings stay open to change.
        SettingsButton->Enable();
        RestartShutdownCountdown();
        return;
    }
    EraseCountdown = static_cast<int>(Run.Settings().SecondsToErasePassword);
    EraseCountField->ChangeValue(DecimalText(EraseCountdown));
    Fit();
    if (!KeepOpenCheck->GetValue()) {
        EraseTimer.Start(1000);
    }
    Update();
    ShutdownCountdown =
        static_cast<int>(Run.Settings().SecondsToErasePassword + Run.Settings().SecondsShutoffLag);
    ShowShutdownCountdown();
    Update();
    ShutdownTimer.Start(1000);
}

void Clavorium::OnEraseTimer(wxTimerEvent&)
{
    if (EraseCountdown > 0) {
        --EraseCountdown;
        EraseCountField->ChangeValue(DecimalText(EraseCountdown));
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
    EraseCountField->Clear();
    SiteList->SetSelection(wxNOT_FOUND);
    ModifyButton->Disable();
    ModifyCopyButton->Disable();
    RemoveButton->Disable();
    ConnectLink->Disable();
    SettingsButton->Enable();
    if (Run.Settings().ShowErasedMessage) {
        ShutdownTimer.Stop();
        ShowErasedNotice();
        ResumeShutdownCountdown();
    }
}

void Clavorium::OnKeepOpenClick(wxCommandEvent&)
{
    if (KeepOpenCheck->GetValue()) {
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
    if (SaveBeforeClosing(SaveMode::Unattended)) {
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
        dtx.StoredPassword = Run.ApplicationPassword();
        AppPassword dialog(this, AppPassword::ID, _("App Password"), wxDefaultPosition,
                           wxSize(400, 300));
        dialog.SetDTX(dtx);
        if (dialog.ShowModal() == wxID_OK) {
            break;
        }
        // Cancelled: the close is tried again, and may give the changes up.
        if (SaveBeforeClosing(SaveMode::Attended)) {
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
    if (!SaveBeforeClosing(ClosingUnattended ? SaveMode::Unattended : SaveMode::Attended) &&
        event.CanVeto()) {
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
    for (auto& password : Run.OtherPasswords()) {
        WipeString(password);
    }
    Run.Database().Close();
    Destroy();
}
