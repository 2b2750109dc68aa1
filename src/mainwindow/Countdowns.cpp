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

void Clavorium::SetUpCountdowns(const std::shared_ptr<ManualClock>& clock)
{
    if (clock) {
        for (TickTimer* timer : {&EraseTimer, &ShutdownTimer, &CodeTimer, &TypeTimer}) {
            timer->UseClock(clock);
        }
    }
}

void Clavorium::ShowShutdownCountdown()
{
    CountdownRow->ShutdownField->ChangeValue(DecimalText(Boxes.Shutdown.Seconds()));
}

void Clavorium::RestartShutdownCountdown()
{
    Boxes.Shutdown.Restart(Run.Settings().SecondsToShutApplication);
    ShowShutdownCountdown();
}

void Clavorium::PauseShutdownCountdown()
{
    Boxes.Shutdown.Pause();
    CountdownRow->ShutdownField->Clear();
}

void Clavorium::ResumeShutdownCountdown()
{
    Boxes.Shutdown.Resume(Run.Settings().SecondsToShutApplication);
    ShowShutdownCountdown();
}

void Clavorium::CancelPendingCopy()
{
    Boxes.Erase.Cancel();
    CountdownRow->EraseField->Clear();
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
        CurrentPassword =
            name.empty() ? wxString() : Run.Database().ReadPassword(name).value_or("");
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
    Boxes.HandOver(Run.Settings().SecondsToErasePassword, Run.Settings().SecondsShutoffLag,
                   CountdownRow->KeepOpen->GetValue());
    CountdownRow->EraseField->ChangeValue(DecimalText(Boxes.Erase.Seconds()));
    Fit();
    ShowShutdownCountdown();
    Update();
}

void Clavorium::OnEraseTimer(wxTimerEvent&)
{
    const EraseClock::Step step = Boxes.Erase.Tick();
    CountdownRow->EraseField->ChangeValue(DecimalText(Boxes.Erase.Seconds()));
    Update();
    // The clipboard may be held elsewhere for a moment: try again next tick.
    if (step == EraseClock::Step::Counted || !EmptyClipboardIfOurs()) {
        return;
    }
    Boxes.Erase.Erased();
    WipeString(CurrentPassword);
    CountdownRow->EraseField->Clear();
    SiteList->SetSelection(wxNOT_FOUND);
    SiteButtons->Modify->Disable();
    SiteButtons->ModifyCopy->Disable();
    SiteButtons->Remove->Disable();
    Steps->ConnectLink->Disable();
    Commands->Settings->Enable();
    if (Run.Settings().ShowErasedMessage) {
        Boxes.Shutdown.Pause();
        ShowErasedNotice();
        ResumeShutdownCountdown();
    }
}

void Clavorium::OnKeepOpenClick(wxCommandEvent&)
{
    const bool ticked = CountdownRow->KeepOpen->GetValue();
    Boxes.KeepOpen(ticked, Run.Settings().SecondsToShutApplication);
    if (!ticked) {
        ShowShutdownCountdown();  // a red box that never ran starts now
    }
}

void Clavorium::OnShutdownTimer(wxTimerEvent&)
{
    switch (Boxes.Shutdown.Tick({HelpShown(), ModalWindowOpen(), ClosingFor.has_value()})) {
        case ShutdownClock::Step::Waited:
            return;
        case ShutdownClock::Step::Counted:
            ShowShutdownCountdown();
            return;
        case ShutdownClock::Step::HeldByWindow:
            ShowShutdownCountdown();
            // The update offer came unasked: it must not keep the data open.
            // Answered "Not now", its loop ends and the next tick closes.
            DismissUpdateQuestion();
            return;
        case ShutdownClock::Step::Close:
            ShowShutdownCountdown();
            ShutDownUnattended();
            return;
    }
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
    Boxes.Shutdown.Pause();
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
        dtx.Title = ProgramIdentity::ProductName + _(" - Password");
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
    Boxes.Shutdown.Iconized(Run.Settings().SecondsToShutApplication);
    if (Boxes.Shutdown.IsRunning()) {
        ShowShutdownCountdown();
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
