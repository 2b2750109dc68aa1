// The selected site's one-time code: its button, its seconds and its copy.
#include "Clavorium.h"

#include "UiHelpers.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <ctime>

void Clavorium::ShowCodeOf(const wxString& siteName)
{
    SelectedCodeKey.reset();
    if (!siteName.empty()) {
        try {
            if (const auto site = Run.Database().ReadSite(siteName)) {
                SelectedCodeKey = SiteCodeKey(site->AdditionalData);
            }
        } catch (const wxSQLite3Exception&) {
            ReportUpdateFailure();
        }
    }
    if (!SelectedCodeKey) {
        HideCode();
        return;
    }
    ShowCodeSeconds();
    Steps->Panel->GetSizer()->Show(Code->Row, true, true);
    Steps->Panel->Fit();
    CodeTimer.Start(1000);
}

void Clavorium::HideCode()
{
    CodeTimer.Stop();
    SelectedCodeKey.reset();
    if (Code != nullptr && Code->Copy->IsShown()) {
        Steps->Panel->GetSizer()->Show(Code->Row, false, true);
        Steps->Panel->Fit();
        Fit();
    }
}

void Clavorium::ShowCodeSeconds()
{
    const auto code = CodeAt(*SelectedCodeKey, CodeTimer.Now());
    Code->Seconds->ChangeValue(code ? DecimalText(code->SecondsLeft) : wxString());
}

void Clavorium::OnCodeTimer(wxTimerEvent&)
{
    if (SelectedCodeKey) {
        ShowCodeSeconds();
    }
}

void Clavorium::OnCopyCodeClick(wxCommandEvent&)
{
    // After the green box cleared the selection, the code belongs to no site shown.
    if (!SelectedCodeKey || SelectedLine().empty()) {
        HideCode();
        return;
    }
    const auto code = CodeAt(*SelectedCodeKey, CodeTimer.Now());
    if (!code) {
        ShowMessage(this, KeyProblemMessage(KeyProblem::UndecodableSecret));
        return;
    }
    ShowCodeSeconds();
    Code->Copy->SetFocus();
    // The same hand-over as the password: marked secret, erased by the green box.
    HandOverSecret(code->Code);
}
