/*
 * Shows the dialog for the delays and the other options, and stores what is accepted. Create
 * builds the controls and TransferDataToWindow fills them from Data. Typing in the shutdown or
 * erase field runs CheckDelays, which shows a problem and switches OK off or on. OnSettingsOk
 * checks the delays' form and range, writes to the database in one transaction and only then
 * copies the values into Data and closes. The choice to protect the data file is not written here:
 * it goes back in Data, with a new password if one was chosen.
 */
#include "Settings.h"

#include "DataSession.h"
#include "DialogPlacement.h"
#include "HelpPages.h"
#include "Records.h"
#include "UiHelpers.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

// The lag field has no entry here: its text is judged only when OK is pressed.
wxBEGIN_EVENT_TABLE(Settings, wxDialog)
    EVT_TEXT(ID_SETTINGS_SHUTDOWN, Settings::OnShutdownSecondsText)
    EVT_TEXT(ID_SETTINGS_ERASE, Settings::OnEraseSecondsText)
    EVT_BUTTON(wxID_OK, Settings::OnSettingsOk)
    EVT_CHECKBOX(ID_SETTINGS_PROTECT, Settings::OnProtectClick)
wxEND_EVENT_TABLE();

// Padded with blanks to four characters, so 20 gives two blanks and "20"; ParseSeconds skips
// leading blanks when it reads the text back.
wxString DelayText(long seconds)
{
    return wxString::Format("%4ld", seconds);
}

ParsedSeconds ParseSeconds(const wxString& text)
{
    // Same reading as the rest of the program gives these numbers.
    ParsedSeconds parsed;
    parsed.Value = ParseDecimal(text);

    std::size_t at = 0;
    while (at < text.length() && (text[at] == ' ' || text[at] == '\t')) {
        ++at;
    }
    if (at < text.length() && (text[at] == '-' || text[at] == '+')) {
        ++at;
    }
    const std::size_t digitsStart = at;
    while (at < text.length() && text[at] >= '0' && text[at] <= '9') {
        ++at;
    }
    // The whole text must be used up: blanks, a sign, then at least one digit. So " 20" and "+20"
    // are numbers, while "20 ", "-" and an empty text are not, whatever Value holds.
    parsed.IsNumber = at > digitsStart && at == text.length();
    return parsed;
}

wxString ShutdownFieldProblem(const ParsedSeconds& shutdown, long eraseSeconds)
{
    if (!shutdown.IsNumber) {
        return _("Numbers only");
    }
    // Equal times pass: 20 against 20 is accepted, 19 against 20 is not.
    if (shutdown.Value < eraseSeconds) {
        return _("Application shutoff time cannot be shorter than Password erase time");
    }
    return wxString();
}

// Makes the same comparison as ShutdownFieldProblem, worded for the other field. Only the erase
// text is judged for its form; the shutdown time comes as a bare number.
wxString EraseFieldProblem(long shutdownSeconds, const ParsedSeconds& erase)
{
    if (!erase.IsNumber) {
        return _("Numbers only");
    }
    if (shutdownSeconds < erase.Value) {
        return _("Password erase time cannot be longer than Application shutoff time");
    }
    return wxString();
}

wxString DelaysProblem(const wxString& eraseText, const wxString& shutdownText,
                       const wxString& lagText)
{
    const ParsedSeconds delays[] = {ParseSeconds(eraseText), ParseSeconds(shutdownText),
                                    ParseSeconds(lagText)};
    // All three are checked for their form before any range, so "1", "30" and "x" report the
    // missing number, not the 1 that is out of range.
    for (const auto& delay : delays) {
        if (!delay.IsNumber) {
            return _("Contents must be a number");
        }
    }
    for (const auto& delay : delays) {
        // Both bounds are allowed values. How the shutdown and erase times compare is not looked
        // at here; CheckDelays does that during typing.
        if (delay.Value < MinDelaySeconds || delay.Value > MaxDelaySeconds) {
            return _("The number of seconds should be between 2 and 999");
        }
    }
    return wxString();
}

Settings::Settings(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                   const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool Settings::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                      const wxSize& size, long style)
{
    // Keeps the controls' command events from travelling on to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style)) {
        return false;
    }
    CreateControls();
    SetHelpPage(this, helppage::Settings);
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    Centre();
    // Comes after the first sizing; TransferDataToWindow applies Data's font if it is valid and
    // fits the dialog again either way.
    SetFont(
        wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Tahoma"));
    return true;
}

void Settings::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    top->Add(new wxStaticText(this, wxID_STATIC, _("Time in seconds before:")), 0,
             wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    // No fixed number of rows: each field added brings a label and a text control, which fill the
    // two columns.
    auto* grid = new wxFlexGridSizer(0, 2, 10, 20);
    grid->AddGrowableRow(1);
    grid->AddGrowableCol(1);
    top->Add(grid, 0, wxALIGN_RIGHT | wxALL, 5);

    // The controls' creation order is also their tab order, so moving one of these calls changes
    // how the keyboard steps through the dialog.
    const auto addField = [this, grid](int id, const wxString& text) {
        auto* label = new wxStaticText(this, wxID_STATIC, text);
        grid->Add(label, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
        auto* field =
            new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxSize(50, -1), wxTE_CENTRE);
        NameAfterLabel(field, label);
        grid->Add(field, 0, wxALIGN_CENTER | wxALL, 5);
        return field;
    };

    ShutdownField = addField(ID_SETTINGS_SHUTDOWN, _("Application &shuts down"));
    ShutdownField->SetBackgroundColour(wxColour(255, 0, 0));

    EraseField = addField(ID_SETTINGS_ERASE, _("Password becomes &unavailable for pasting"));
    EraseField->SetBackgroundColour(wxColour(202, 255, 149));

    LagField = addField(ID_SETTINGS_LAG, _("Application remains &active after password is erased"));

    // Empty until ShowProblem gives it a text.
    ProblemText = new wxStaticText(this, ID_SETTINGS_PROBLEM, wxString());
    ProblemText->SetForegroundColour(wxColour(176, 0, 0));
    top->Add(ProblemText, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT, 10);

    HideMessageCheck = new wxCheckBox(this, ID_SETTINGS_HIDE_MESSAGE,
                                      _("Do not &display 'Password not available'"));
    top->Add(HideMessageCheck, 0, wxALIGN_RIGHT | wxALL, 10);

    ProtectCheck = new wxCheckBox(this, ID_SETTINGS_PROTECT,
                                  _("&Protect the data file with the application password"));
    SetAccessibleName(ProtectCheck, ProtectCheck->GetLabel());
    top->Add(ProtectCheck, 0, wxALIGN_LEFT | wxALL, 10);

    CloseWithDesktopCheck =
        new wxCheckBox(this, ID_SETTINGS_CLOSE_WITH_DESKTOP,
                       _("Close when the screen &locks or the computer sleeps"));
    SetAccessibleName(CloseWithDesktopCheck, CloseWithDesktopCheck->GetLabel());
    top->Add(CloseWithDesktopCheck, 0, wxALIGN_LEFT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    TypeReturnCheck =
        new wxCheckBox(this, ID_SETTINGS_TYPE_RETURN, _("Press &Return after typing the password"));
    SetAccessibleName(TypeReturnCheck, TypeReturnCheck->GetLabel());
    top->Add(TypeReturnCheck, 0, wxALIGN_LEFT | wxLEFT | wxRIGHT | wxBOTTOM, 10);

    auto* buttons = new wxStdDialogButtonSizer;
    OkButton = new wxButton(this, wxID_OK, _("&OK"));
    buttons->AddButton(OkButton);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    // Must follow the last AddButton: it lays out the buttons in the platform's own order.
    buttons->Realize();
    // Return in a field accepts, unless a field's problem disabled OK.
    OkButton->SetDefault();
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

bool Settings::TransferDataToWindow()
{
    if (Data.DisplayFont.IsOk()) {
        ApplyFontWithinScreen(this, Data.DisplayFont);
    }
    // ChangeValue sends no text event, as SetValue would. Otherwise CheckDelays would run after
    // the first field and compare it with an erase field not yet filled.
    ShutdownField->ChangeValue(Data.ShutdownSecondsText);
    EraseField->ChangeValue(Data.EraseSecondsText);
    LagField->ChangeValue(Data.ShutoffLagText);
    // Parsed here because no event has done it for the texts just set.
    EraseSeconds = ParseSeconds(Data.EraseSecondsText).Value;
    ShutdownSeconds = ParseSeconds(Data.ShutdownSecondsText).Value;
    ShutoffLagSeconds = ParseSeconds(Data.ShutoffLagText).Value;
    HideMessageCheck->SetValue(Data.HidePasswordMessage);
    ProtectCheck->SetValue(Data.ProtectDataFile);
    CloseWithDesktopCheck->SetValue(Data.CloseWithDesktop);
    TypeReturnCheck->SetValue(Data.TypeEndsWithReturn);
    FitToFont();
    FitAgainWhenIdle(this, [this] { FitToFont(); });
    return wxDialog::TransferDataToWindow();
}

void Settings::FitToFont()
{
    for (wxWindow* child : GetChildren()) {
        // Forgets sizes measured in an earlier font, which the layout below would otherwise use
        // again.
        child->InvalidateBestSize();
    }
    // Wide enough for "%4ld" in the current font, never narrower than 50.
    for (wxTextCtrl* field : {ShutdownField, EraseField, LagField}) {
        const int textWidth = field->GetTextExtent("0000").x;
        // A field that needs 38 pixels still gets 50, one that needs 64 gets 64; the height of -1
        // leaves that to the control.
        field->SetMinSize(wxSize(std::max(50, field->GetSizeFromTextSize(textWidth).x), -1));
    }
    Layout();
    Fit();
    // Right edge against the main window's left edge, never off the screen.
    SetPosition(wxPoint(Data.OwnerX - GetSize().x, GetPosition().y));
    KeepOnScreen(this);
    // The fields measured again can make it wider than the screen: a point smaller then.
    const int display = wxDisplay::GetFromWindow(this);
    // A dialog that lies on no display is measured against the first one.
    const wxRect area =
        wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    // Each call takes one point off, so the recursion ends: a dialog too large at 8 points is
    // tried at 7, then at 6, and stays there even if it still does not fit.
    if ((GetSize().x > area.width || GetSize().y > area.height) && GetFont().GetPointSize() > 6) {
        wxFont smaller = GetFont();
        smaller.SetPointSize(smaller.GetPointSize() - 1);
        ApplyFontRecursively(this, smaller);
        FitToFont();
    }
}

void Settings::ShowProblem(const wxString& problem)
{
    // Outside the test below, so OK follows the problem even when the text shown is the same.
    OkButton->Enable(problem.empty());
    // Only a changed text lays the dialog out again, so it does not resize or move at every key.
    if (ProblemText->GetLabel() != problem) {
        ProblemText->SetLabel(problem);
        SetAccessibleName(ProblemText, problem);
        Layout();
        Fit();
        // Fit may have changed the width: with the owner at 800 and a width of 300, the left edge
        // goes to 500.
        SetPosition(wxPoint(Data.OwnerX - GetSize().x, GetPosition().y));
        KeepOnScreen(this);
    }
}

void Settings::CheckDelays(bool shutdownChanged)
{
    const ParsedSeconds shutdown = ParseSeconds(ShutdownField->GetValue());
    const ParsedSeconds erase = ParseSeconds(EraseField->GetValue());
    ShutdownSeconds = shutdown.Value;
    EraseSeconds = erase.Value;
    // Judged again together: fixing one field may mend the other's problem.
    const wxString shutdownProblem = ShutdownFieldProblem(shutdown, EraseSeconds);
    const wxString eraseProblem = EraseFieldProblem(ShutdownSeconds, erase);
    // The field being typed in speaks first, the other only when this one has no problem. With
    // shutdown 20 and erase 30 both complain, and typing in the erase field shows its wording;
    // raising shutdown to 30 clears both.
    const wxString& first = shutdownChanged ? shutdownProblem : eraseProblem;
    ShowProblem(!first.empty() ? first : (shutdownChanged ? eraseProblem : shutdownProblem));
}

void Settings::OnShutdownSecondsText(wxCommandEvent& WXUNUSED(event))
{
    CheckDelays(true);
}

void Settings::OnEraseSecondsText(wxCommandEvent& WXUNUSED(event))
{
    CheckDelays(false);
}

void Settings::OnSettingsOk(wxCommandEvent& WXUNUSED(event))
{
    // Read once, so the texts checked are the ones stored and handed back.
    const wxString eraseText = EraseField->GetValue();
    const wxString shutdownText = ShutdownField->GetValue();
    const wxString lagText = LagField->GetValue();
    const wxString problem = DelaysProblem(eraseText, shutdownText, lagText);
    if (!problem.empty()) {
        // The dialog stays open with the fields as typed.
        ShowMessage(this, problem);
        return;
    }

    const bool hide = HideMessageCheck->GetValue();
    const WorkingDatabase::DesktopSettings desktop{CloseWithDesktopCheck->GetValue(),
                                                   TypeReturnCheck->GetValue()};
    try {
        // One transaction around both writes, so the delays and the desktop settings change
        // together; an exception from either skips the Commit.
        Transaction transaction(*Data.Database);
        Data.Database->SetDelays(ParseSeconds(shutdownText).Value, ParseSeconds(eraseText).Value,
                                 ParseSeconds(lagText).Value,
                                 hide ? Markers::HideMessage : Markers::ShowMessage);
        Data.Database->SetDesktopSettings(desktop);
        transaction.Commit();
    } catch (const wxSQLite3Exception&) {
        // The caller takes the values into use only after OK, so they stay as
        // they were; the fields keep what was typed.
        ShowMessage(this, _("Update failed. Nothing was changed."));
        return;
    }

    // Reached only after the Commit, so Data never holds delays the database refused.
    Data.EraseSecondsText = eraseText;
    Data.ShutdownSecondsText = shutdownText;
    Data.ShutoffLagText = lagText;
    Data.HidePasswordMessage = hide;
    Data.CloseWithDesktop = desktop.CloseWithDesktop;
    Data.TypeEndsWithReturn = desktop.TypeEndsWithReturn;
    Data.ProtectDataFile = ProtectCheck->GetValue();
    // Without protection the password goes back empty, whatever was chosen before.
    Data.NewApplicationPassword = Data.ProtectDataFile ? NewPassword : wxString();
    EndModal(wxID_OK);
}

void Settings::OnProtectClick(wxCommandEvent& WXUNUSED(event))
{
    // Either way the change is one a user must understand before it happens.
    const bool seal = ProtectCheck->GetValue();
    const DataFileLayout layout = seal ? DataFileLayout::Sealed : DataFileLayout::Classic;
    NewPassword.clear();
    if (!AskYesNo(this, wxGetTranslation(LayoutQuestion(layout)))) {
        // SetValue sends no checkbox event, so putting the tick back does not ask the question
        // again.
        ProtectCheck->SetValue(!seal);
        return;
    }
    // Every classic copy holds the current password for anyone to read: sealing
    // under it would protect nothing those copies do not already give away.
    if (seal && !Data.ProtectDataFile && Data.AskNewPassword) {
        // Asked only on the way from an unprotected file to a protected one. If Data says the file
        // is protected already, unticking and ticking again does not ask for a password.
        const std::optional<wxString> chosen = Data.AskNewPassword();
        if (!chosen) {
            // No password chosen means no sealing: the tick goes away and NewPassword stays empty.
            ProtectCheck->SetValue(false);
            return;
        }
        NewPassword = *chosen;
    }
}
