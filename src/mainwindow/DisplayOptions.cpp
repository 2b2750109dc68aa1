// Font size, compact display, the letter picker and the settings.
#include "Clavorium.h"

#include "AppPassword.h"
#include "LetterSelector.h"
#include "Settings.h"
#include "SiteListView.h"
#include "UiHelpers.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/display.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <optional>
#include <utility>

// A size outside MinFontSize to MaxFontSize is ignored before anything is touched, so a click at
// either limit neither redraws nor writes to the database.
void Clavorium::ChangeFontSize(long change)
{
    const long size = Run.Settings().FontSize + change;
    if (size < MinFontSize || size > MaxFontSize) {
        return;
    }
    Run.Settings().FontSize = size;
    WindowFont = GetFont();
    WindowFont.SetPointSize(static_cast<int>(Run.Settings().FontSize));
    ApplyFontRecursively(this, WindowFont);
    WidenForFont();
    // Measured only after WidenForFont, which may have lowered the font again to fit the screen.
    SizeSiteListTo(WidestLine(SiteList->Lines()));  // in the new font
    SiteList->Fit();
    Fit();
    Layout();
    MoveToAnchor();
    try {
        // Written last, from the settings rather than from the local size: if 13 was asked for and
        // only 12 fits the screen, 12 is stored.
        Run.Database().SetParameter(WorkingDatabase::Parameter::FontSize,
                                    DecimalText(Run.Settings().FontSize));
    } catch (const wxSQLite3Exception&) {
        ReportUpdateFailure();
    }
}

// Calls FitFontToScreen, which calls back here after each step down. Every round takes one point
// off and none starts at MinFontSize, so the recursion ends.
void Clavorium::WidenForFont()
{
    const std::pair<wxTextCtrl*, const char*> fields[] = {{CountdownRow->EraseField, "0000"},
                                                          {CountdownRow->ShutdownField, "0000"},
                                                          {Code->Seconds, "000"}};
    for (const auto& [field, widest] : fields) {
        // The height too: a field made hidden keeps the height of the font it was made in.
        const wxSize size = field->GetSizeFromTextSize(field->GetTextExtent(widest));
        // The width comes from the widest text expected, but never goes under 40 pixels, so small
        // fonts keep a usable box.
        field->SetMinSize(wxSize(std::max(size.x, 40), size.y));
    }
    for (wxButton* button :
         {Commands->Help, Commands->Settings, Commands->Print, Commands->Sync, Commands->Import}) {
        button->SetMinSize(wxDefaultSize);
        // The best size is cached; without dropping it, the width would still be that of the
        // previous font.
        button->InvalidateBestSize();
        // A label needing 120 pixels gets 150, one needing 180 gets 180. The height of -1 leaves
        // that side to the toolkit.
        button->SetMinSize(wxSize(std::max(150, button->GetBestSize().x), -1));
    }
    Layout();
    Fit();
    FitFontToScreen();
}

// On a small screen the largest sizes would make the window taller than it:
// the font stops at the size that fits.
void Clavorium::FitFontToScreen()
{
    const wxRect area = wxDisplay(0u).GetClientArea();
    // At MinFontSize the window is left as it is, even when larger than the screen.
    if (Run.Settings().FontSize > MinFontSize &&
        (GetSize().y > area.height || GetSize().x > area.width)) {
        // Lowered in the settings themselves, so that ChangeFontSize stores the size really shown.
        --Run.Settings().FontSize;
        WindowFont.SetPointSize(static_cast<int>(Run.Settings().FontSize));
        ApplyFontRecursively(this, WindowFont);
        WidenForFont();
    }
}

void Clavorium::OnFontSmallerClick(wxCommandEvent&)
{
    ChangeFontSize(-1);
}

void Clavorium::OnFontLargerClick(wxCommandEvent&)
{
    ChangeFontSize(+1);
}

void Clavorium::OnFullDisplayClick(wxCommandEvent&)
{
    Boxes.Shutdown.Reset(Run.Settings().SecondsToShutApplication);
    ShowShutdownCountdown();
    SetFullDisplay(true);
    Steps->AutoConnectCheck->Show();
    MoveToAnchor();
}

void Clavorium::OnLettersClick(wxCommandEvent&)
{
    // Zero means that no letter was picked; the list then stays as it was.
    const char letter = Lettres::Pick(this, LetterPickerPosition(this, SiteList));
    if (letter == 0) {
        return;
    }
    // Found sites are listed once, alphabetically, from the first line.
    const auto line = SiteList->ShowsFound()
                          ? FindLetterLine(SiteList->ShownLines(), 0, letter)
                          : FindLetterLine(SiteList->Lines(), TopSiteCount, letter);
    if (!line) {
        wxMessageDialog box(nullptr, _("No items"), "Message",
                            wxOK | wxICON_INFORMATION | wxCENTRE);
        box.ShowModal();
        return;
    }
    // GTK selects the first line when an unselected list takes the focus:
    // that must neither select a site nor move the list.
    const int selected = SiteList->GetSelection();
    // Raised around SetFocus alone, so that later selections by the user count again.
    IgnoreSelection = true;
    SiteList->SetFocus();
    IgnoreSelection = false;
    SiteList->SetSelection(selected);
    // Scrolls last, because restoring the selection can itself move the list.
    SiteList->SetFirstItem(*line);
}

namespace {

// A new password for a classic file about to be sealed, typed twice.
std::optional<wxString> AskPasswordToSealUnder(wxWindow* parent, const wxFont& font)
{
    AppPasswordDTX dtx;
    dtx.Font = font;
    dtx.Mode = AppPasswordDTX::DefineMode;
    dtx.Explanation =
        _("Every classic copy of the data file gives its password away, so the "
          "protected file needs a new one.");
    AppPassword dialog(parent);
    dialog.SetDTX(dtx);
    // No value stands for a cancelled dialog, which the caller can tell apart from a password.
    if (dialog.ShowModal() != wxID_OK) {
        return std::nullopt;
    }
    // In this mode the field brings the new password back; LockUntilPassword uses the same field
    // to hand in the one to check against.
    return dialog.GetDTX().StoredPassword;
}

}  // namespace

void Clavorium::OnSettings(wxCommandEvent&)
{
    // The red box must not run out while the settings are open; the restart at the end is reached
    // after OK and Cancel alike.
    PauseShutdownCountdown();
    SettingsDTX dtx;
    dtx.Database = &Run.Database();
    dtx.DisplayFont = GetFont();
    // The delays go through the dialog as text and are parsed back only after OK.
    dtx.EraseSecondsText = DelayText(Run.Settings().SecondsToErasePassword);
    dtx.ShutdownSecondsText = DelayText(Run.Settings().SecondsToShutApplication);
    dtx.ShutoffLagText = DelayText(Run.Settings().SecondsShutoffLag);
    dtx.OwnerX = GetPosition().x;
    // The dialog's box has the opposite sense to the setting, so it is inverted here and again on
    // the way back.
    dtx.HidePasswordMessage = !Run.Settings().ShowErasedMessage;
    dtx.ProtectDataFile = Run.Session().SaveLayout() == DataFileLayout::Sealed;
    dtx.AskNewPassword = [this] { return AskPasswordToSealUnder(this, GetFont()); };
    dtx.CloseWithDesktop = Run.Settings().CloseWithDesktop;
    dtx.TypeEndsWithReturn = Run.Settings().TypeEndsWithReturn;
    Settings dialog(this);
    dialog.SetDTX(dtx);
    if (dialog.ShowModal() == wxID_OK) {
        const SettingsDTX& result = dialog.GetDTX();
        Run.Settings().SecondsToErasePassword = ParseDecimal(result.EraseSecondsText);
        Run.Settings().SecondsToShutApplication = ParseDecimal(result.ShutdownSecondsText);
        Run.Settings().SecondsShutoffLag = ParseDecimal(result.ShutoffLagText);
        Run.Settings().ShowErasedMessage = !result.HidePasswordMessage;
        Run.Settings().TypeEndsWithReturn = result.TypeEndsWithReturn;
        Run.Settings().CloseWithDesktop = result.CloseWithDesktop;
        // Needs no check for a change: starting returns at once when a watch exists, and stopping
        // without one does nothing.
        Run.Settings().CloseWithDesktop ? StartDesktopWatch() : StopDesktopWatch();
        Run.Session().SetSaveLayout(result.ProtectDataFile ? DataFileLayout::Sealed
                                                           : DataFileLayout::Classic);
        // The session seals under the Parameters row's password, with a fresh salt.
        if (!result.NewApplicationPassword.empty()) {
            // Empty means no new password was chosen. Otherwise both copies must change together,
            // since LockUntilPassword checks against the one held by Run.
            Run.Database().SetApplicationPassword(result.NewApplicationPassword);
            Run.ApplicationPassword() = result.NewApplicationPassword;
        }
    }
    // Comes after the new values are taken over, so the count starts from the full delay just
    // chosen.
    RestartShutdownCountdown();
}
