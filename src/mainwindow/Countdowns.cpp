// The clipboard hand-over of passwords, the two count-downs and closing.
#include "Clavorium.h"

#include "UiHelpers.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/hyperlink.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

void Clavorium::PutClipboardText(const wxString& text, bool secret)
{
    Clipboard.Put(text, secret);
}

void Clavorium::EmptyClipboardIfOurs()
{
    Clipboard.EmptyIfOurs();
}

void Clavorium::ShowShutdownCountdown()
{
    ShutdownCountField->SetValue(wxString::Format("%ld", static_cast<long>(ShutdownCountdown)));
}

void Clavorium::RestartShutdownCountdown()
{
    ShutdownCountdown = static_cast<int>(SecondsToShutApplication);
    ShowShutdownCountdown();
    ShutdownTimer.Start(1000);
}

void Clavorium::CancelPendingCopy()
{
    EraseTimer.Stop();
    EraseCountdown = 0;  // "Keep open" must not revive a cancelled copy
    EraseCountField->Clear();
    EmptyClipboardIfOurs();
    SettingsButton->Enable();
}

void Clavorium::ReportUpdateFailure()
{
    ShowMessage(this, _("Update failed. Nothing was changed."));
}

bool Clavorium::ModalDialogOpen() const
{
    for (const wxWindow* window : wxTopLevelWindows) {
        const auto* dialog = dynamic_cast<const wxDialog*>(window);
        if (dialog != nullptr && dialog->IsModal()) {
            return true;
        }
    }
    return false;
}

void Clavorium::OnCopyPasswordClick(wxCommandEvent&)
{
    LoginIdField->SetBackgroundColour(wxColour("#C0C0C0"));
    LoginIdField->SetForegroundColour(wxColour("#000000"));
    LoginIdField->SetFocus();
    Update();

    const int line = SiteList->GetSelection();
    try {
        CurrentPassword = line == wxNOT_FOUND
                              ? wxString()
                              : WorkingDb.ReadPassword(SiteList->GetString(line)).value_or("");
    } catch (const wxSQLite3Exception&) {
        ReportUpdateFailure();
        return;
    }
    CopyPasswordButton->SetFocus();
    SettingsButton->Disable();

    if (Clipboard.Put(CurrentPassword, true)) {
        EraseCountdown = static_cast<int>(SecondsToErasePassword);
        EraseCountField->SetValue(wxString::Format("%d", EraseCountdown));
        Fit();
        if (!KeepOpenCheck->GetValue()) {
            EraseTimer.Start(1000);
        }
        Update();
    }
    ShutdownCountdown = static_cast<int>(SecondsToErasePassword + SecondsShutoffLag);
    ShowShutdownCountdown();
    Update();
    ShutdownTimer.Start(1000);
}

void Clavorium::OnEraseTimer(wxTimerEvent&)
{
    --EraseCountdown;
    EraseCountField->SetValue(wxString::Format("%d", EraseCountdown));
    Update();
    // A delay of 0 or less read from a file must not keep the password forever.
    if (EraseCountdown > 0) {
        return;
    }
    EraseTimer.Stop();
    EmptyClipboardIfOurs();
    EraseCountField->Clear();
    SiteList->SetSelection(wxNOT_FOUND);
    ModifyButton->Disable();
    RemoveButton->Disable();
    ConnectLink->Disable();
    SettingsButton->Enable();
    if (ShowErasedMessage) {
        ShutdownTimer.Stop();
        ShowErasedNotice();
        ShutdownTimer.Start(1000);
    }
}

void Clavorium::OnKeepOpenClick(wxCommandEvent&)
{
    if (KeepOpenCheck->GetValue()) {
        ShutdownTimer.Stop();
        EraseTimer.Stop();
        return;
    }
    ShutdownTimer.Start(1000);
    if (EraseCountdown >= 1) {
        EraseTimer.Start(1000);
    }
}

void Clavorium::OnShutdownTimer(wxTimerEvent&)
{
    if (ShutdownCountdown > 0) {
        --ShutdownCountdown;
        ShowShutdownCountdown();
    }
    // Closing under a modal dialog would destroy the window beneath it: wait
    // for the dialog to end.
    if (ShutdownCountdown > 0 || ModalDialogOpen()) {
        return;
    }
    ShutdownTimer.Stop();
    if (SaveData()) {
        Close();
    }
}

void Clavorium::OnIconize(wxIconizeEvent&)
{
    if (MinimisedFlag) {
        MinimisedFlag = false;
        ShutdownTimer.Start(1000);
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
    if (!SaveData() && event.CanVeto()) {
        event.Veto();
        return;
    }
    EraseTimer.Stop();
    StartupTimer.Stop();
    ShutdownTimer.Stop();
    UpdateTimer.Stop();
    WorkingDb.Close();
    Destroy();
}
