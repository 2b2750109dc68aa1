#pragma once

#include "CopyTrust.h"
#include "WorkingDatabase.h"

#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/intl.h>
#include <wx/object.h>
#include <wx/string.h>

#include <functional>
#include <optional>

class wxButton;
class wxCheckBox;
class wxCommandEvent;
class wxStaticText;
class wxTextCtrl;

enum SettingsWindowId {
    ID_SETTINGS_DIALOG = 10061,
    ID_SETTINGS_SHUTDOWN = 10062,
    ID_SETTINGS_ERASE = 10063,
    ID_SETTINGS_HIDE_MESSAGE = 10064,
    ID_SETTINGS_LAG = 10065,
    ID_SETTINGS_PROTECT = 10066,
    ID_SETTINGS_CLOSE_WITH_DESKTOP = 10067,
    ID_SETTINGS_TYPE_RETURN = 10068,
    ID_SETTINGS_PROBLEM = 10069,
};

// The accepted range of every delay, in seconds: the same limits bound what a
// merge takes from another computer's copy.
constexpr long MinDelaySeconds = SettingBounds::MinDelaySeconds;
constexpr long MaxDelaySeconds = SettingBounds::MaxDelaySeconds;

// A delay as its field shows it: "%4ld".
wxString DelayText(long seconds);

// A delay field read as a decimal number. Leading blanks and a sign are
// allowed, nothing may follow the digits. Value holds the leading number part
// even when the text is not a number (0 when there is none).
struct ParsedSeconds {
    bool IsNumber = false;
    long Value = 0;
};
ParsedSeconds ParseSeconds(const wxString& text);

// The message shown while typing in the shutdown or the erase field, or an
// empty text when the field is acceptable.
wxString ShutdownFieldProblem(const ParsedSeconds& shutdown, long eraseSeconds);
wxString EraseFieldProblem(long shutdownSeconds, const ParsedSeconds& erase);

// Why OK cannot store the three delays, or an empty text.
wxString DelaysProblem(const wxString& eraseText, const wxString& shutdownText,
                       const wxString& lagText);

// What the settings dialog gets from and gives back to the main window.
class SettingsDTX : public wxObject {
public:
    bool HidePasswordMessage = false;
    wxString EraseSecondsText;
    int OwnerX = 0;
    wxString ShutoffLagText;
    wxString ShutdownSecondsText;
    wxFont DisplayFont;
    WorkingDatabase* Database = nullptr;
    // In: whether the data file is sealed. Out: whether the next save seals it.
    bool ProtectDataFile = false;
    // Asks for a new application password when a classic file is to be sealed;
    // nothing when the user gave up.
    std::function<std::optional<wxString>()> AskNewPassword;
    // Out: that new password, to seal under; empty when none was asked.
    wxString NewApplicationPassword;
    // Closing when the screen locks or the computer sleeps; Return after typing.
    bool CloseWithDesktop = true;
    bool TypeEndsWithReturn = false;
};

// The three delays and the erase notice. OK writes the Parameters row.
class Settings : public wxDialog {
public:
    Settings() = default;
    explicit Settings(wxWindow* parent, wxWindowID id = ID_SETTINGS_DIALOG,
                      const wxString& caption = _("Settings"),
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                      long style = wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id = ID_SETTINGS_DIALOG,
                const wxString& caption = _("Settings"), const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300),
                long style = wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);

    void SetDTX(const SettingsDTX& dtx) { Data = dtx; }
    const SettingsDTX& GetDTX() const { return Data; }

    bool TransferDataToWindow() override;

private:
    void CreateControls();
    void FitToFont();
    // Shown beside the fields, never in a box: a box would take the keys
    // meant for the field.
    void ShowProblem(const wxString& problem);
    // The problem of the field just changed, else of the other one.
    void CheckDelays(bool shutdownChanged);

    void OnShutdownSecondsText(wxCommandEvent& event);
    void OnEraseSecondsText(wxCommandEvent& event);
    void OnSettingsOk(wxCommandEvent& event);
    void OnProtectClick(wxCommandEvent& event);

    SettingsDTX Data;
    long ShutdownSeconds = 0;
    long EraseSeconds = 0;
    long ShutoffLagSeconds = 0;
    wxString NewPassword;  // asked when the box was ticked

    wxTextCtrl* ShutdownField = nullptr;
    wxTextCtrl* EraseField = nullptr;
    wxTextCtrl* LagField = nullptr;
    wxStaticText* ProblemText = nullptr;
    wxCheckBox* HideMessageCheck = nullptr;
    wxCheckBox* ProtectCheck = nullptr;
    wxCheckBox* CloseWithDesktopCheck = nullptr;
    wxCheckBox* TypeReturnCheck = nullptr;
    wxButton* OkButton = nullptr;

    wxDECLARE_EVENT_TABLE();
};
