#pragma once

#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/intl.h>
#include <wx/string.h>

#include <functional>
#include <thread>
#include <vector>

class WorkingDatabase;
class wxActivityIndicator;
class wxButton;
class wxCheckBox;
class wxStaticText;
class wxTextCtrl;

// What the caller gives the password prompt and gets back from it.
class AppPasswordDTX : public wxObject {
public:
    static constexpr int DefineMode = 0;
    static constexpr int ChangeMode = 2;
    static constexpr int ReferenceMode = 3;
    static constexpr int StartupMode = 4;

    wxFont Font;
    WorkingDatabase* Database = nullptr;  // borrowed
    int Mode = DefineMode;
    // In: the password to compare with. Out: the new password.
    wxString StoredPassword;
    // When set, judges a typed password in place of StoredPassword: a sealed
    // file holds no password to compare with, only its key can tell. It runs
    // on a worker thread, while the prompt says WorkingText, so it must touch
    // nothing the main thread uses while the prompt is up.
    std::function<bool(const wxString&)> Verify;
    wxString WorkingText;  // empty: "Checking the password..."
    wxString Title;
    // Define mode: why a new password is asked, said before what it is.
    wxString Explanation;
};

// What every newly defined password is, said where it is chosen.
wxString NewPasswordNotice();

// What a wrong password at the prompt means and what to do next; the second
// for the current password when changing it.
wxString WrongPasswordMessage();
wxString WrongCurrentPasswordMessage();

// Defines, asks for or changes the application password.
//
//     AppPassword dialog(parent);
//     dialog.SetDTX(dtx);
//     if (dialog.ShowModal() == wxID_OK) dtx = dialog.GetDTX();
class AppPassword : public wxDialog {
public:
    static constexpr wxWindowID ID = 10000;
    static constexpr wxWindowID ID_ROW1_MASKED = 10001;
    static constexpr wxWindowID ID_ROW1_PLAIN = 10002;
    static constexpr wxWindowID ID_ROW2_MASKED = 10003;
    static constexpr wxWindowID ID_ROW2_PLAIN = 10004;
    static constexpr wxWindowID ID_ROW3_MASKED = 10005;
    static constexpr wxWindowID ID_ROW3_PLAIN = 10006;
    static constexpr wxWindowID ID_CHANGE_PASSWORD = 10007;
    static constexpr wxWindowID ID_SHOW_CHARACTERS = 10008;
    static constexpr wxWindowID ID_WORKING_INDICATOR = 10009;
    static constexpr wxWindowID ID_WORKING_TEXT = 10010;
    static constexpr long Style =
        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP | wxRESIZE_BORDER | wxTAB_TRAVERSAL;

    AppPassword() = default;
    explicit AppPassword(wxWindow* parent, wxWindowID id = ID,
                         const wxString& caption = _("App Password"),
                         const wxPoint& pos = wxDefaultPosition,
                         const wxSize& size = wxSize(400, 300), long style = Style);

    bool Create(wxWindow* parent, wxWindowID id = ID, const wxString& caption = _("App Password"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = Style);
    // Waits for a password still being judged: Verify may use what the caller
    // destroys once the prompt is gone.
    ~AppPassword() override;

    void SetDTX(const AppPasswordDTX& dtx) { Dtx = dtx; }
    const AppPasswordDTX& GetDTX() const { return Dtx; }

    bool TransferDataToWindow() override;
    // GTK allocates the window once more at its old size after it has grown
    // for rows just shown: the controls then keep their own sizes, clipped,
    // rather than being squeezed below them.
    bool Layout() override;
    void EndModal(int retCode) override;

    // True while Verify runs on its worker.
    bool IsWorking() const { return Worker.joinable(); }

private:
    void CreateControls();

    void OnRowText(wxCommandEvent& event);
    void OnRowEnter(wxCommandEvent& event);
    void OnChangePasswordClick(wxCommandEvent& event);
    void OnShowCharactersClick(wxCommandEvent& event);
    void OnPasswordOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    void FitToContent();
    void ShowPasswordError(const wxString& message);
    void ClearNewPasswords();
    // Tells next whether the typed text is the password of the file being
    // opened: at once, or, with Verify, once its worker has judged it.
    void MatchThen(const wxString& typed, std::function<void(bool)> next);
    void OnMatchedInDefaultMode(bool matches);
    void OnMatchedInChangeMode(bool matches);
    void ShowWorking(bool working);
    void JoinWorker();
    // Define and change, where a new password is typed.
    bool DefinesPassword() const;

    bool CentreOnRefit = false;  // until the user changes what is shown

    AppPasswordDTX Dtx;
    int CurrentMode = AppPasswordDTX::DefineMode;
    wxString CurrentText;
    wxString NewText;
    wxString RepeatText;

    wxStaticText* Notice = nullptr;  // define mode only
    wxStaticText* Row1Label = nullptr;
    wxTextCtrl* Row1Masked = nullptr;
    wxTextCtrl* Row1Plain = nullptr;
    wxStaticText* Row2Label = nullptr;
    wxTextCtrl* Row2Masked = nullptr;
    wxTextCtrl* Row2Plain = nullptr;
    wxStaticText* Row3Label = nullptr;
    wxTextCtrl* Row3Masked = nullptr;
    wxTextCtrl* Row3Plain = nullptr;
    wxButton* ChangePasswordButton = nullptr;
    wxCheckBox* ShowCharactersBox = nullptr;
    wxButton* OkButton = nullptr;
    wxButton* CancelButton = nullptr;
    wxActivityIndicator* WorkingIndicator = nullptr;
    wxStaticText* WorkingLabel = nullptr;

    std::thread Worker;
    // The controls disabled while Verify runs, enabled again after it.
    std::vector<wxWindow*> HeldWhileWorking;

    // The field of each row in use: masked, or plain after "Show characters".
    wxTextCtrl* ActiveRow1 = nullptr;
    wxTextCtrl* ActiveRow2 = nullptr;
    wxTextCtrl* ActiveRow3 = nullptr;

    wxDECLARE_DYNAMIC_CLASS(AppPassword);
    wxDECLARE_EVENT_TABLE();
};

// What the caller gives the error notice.
class PasswordErrorDTX : public wxObject {
public:
    wxFont Font;
    wxString ErrorText;
};

// Reports a wrong or mismatched password in red.
class PasswordError : public wxDialog {
public:
    static constexpr wxWindowID ID = 10059;
    static constexpr wxWindowID ID_OK_BUTTON = 10060;
    static constexpr long Style = wxTAB_TRAVERSAL | wxRESIZE_BORDER;

    PasswordError() = default;
    explicit PasswordError(wxWindow* parent, wxWindowID id = ID,
                           const wxString& caption = _("PasswordError"),
                           const wxPoint& pos = wxDefaultPosition,
                           const wxSize& size = wxSize(400, 300), long style = Style);

    bool Create(wxWindow* parent, wxWindowID id = ID, const wxString& caption = _("PasswordError"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = Style);

    void SetDTX(const PasswordErrorDTX& dtx) { Dtx = dtx; }
    const PasswordErrorDTX& GetDTX() const { return Dtx; }

    bool TransferDataToWindow() override;

private:
    void CreateControls();

    void OnPasswordErrorOk(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);

    void FitToContent();

    PasswordErrorDTX Dtx;
    wxSize CentredSize;
    wxStaticText* ErrorLabel = nullptr;

    wxDECLARE_DYNAMIC_CLASS(PasswordError);
    wxDECLARE_EVENT_TABLE();
};
