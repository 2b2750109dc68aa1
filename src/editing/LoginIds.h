/*
 * Declares the dialog that edits the reusable login ids, with the data it borrows for that. The
 * caller passes the data in with SetDTX and then shows the dialog, which changes the caller's list
 * directly.
 */
#pragma once

#include "WorkingDatabase.h"

#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/intl.h>
#include <wx/object.h>
#include <wx/string.h>

#include <vector>

class wxButton;
class wxCommandEvent;
class wxListBox;
class wxTextCtrl;

// The event table ties the controls to their handlers by these numbers, so they must differ within
// the dialog.
enum LoginIdsWindowId {
    ID_LOGINIDS_DIALOG = 10049,
    ID_LOGINIDS_FIELD = 10050,
    ID_LOGINIDS_LIST = 10051,
    ID_LOGINIDS_ADD = 10052,
    ID_LOGINIDS_MODIFY = 10053,
    ID_LOGINIDS_DELETE = 10054,
};

// What the login ids dialog borrows from the main window.
class LoginIdsDTX : public wxObject {
public:
    wxFont Font;
    // Not owned; it must outlive the dialog. The button handlers use both pointers without a null
    // check.
    WorkingDatabase* Database = nullptr;
    std::vector<wxString>* KnownLoginIds = nullptr;  // changed in place
};

// Adds, renames and deletes the reusable login ids. Renames and deletions
// are written at once; additions wait for OK.
class LoginIds : public wxDialog {
public:
    // For creation in two steps: the control pointers stay null until Create has run.
    LoginIds() = default;
    explicit LoginIds(wxWindow* parent, wxWindowID id = ID_LOGINIDS_DIALOG,
                      const wxString& caption = _("Login Ids"),
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                      long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER |
                                   wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id = ID_LOGINIDS_DIALOG,
                const wxString& caption = _("Login Ids"), const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300),
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER |
                             wxTAB_TRAVERSAL);

    // Copies the pointers, not the list behind them.
    void SetDTX(const LoginIdsDTX& dtx) { Data = dtx; }
    const LoginIdsDTX& GetDTX() const { return Data; }

    bool TransferDataToWindow() override;
    void EndModal(int retCode) override;

private:
    void CreateControls();
    void FitToFont();
    void RefillList();
    void DiscardPendingLoginIds();

    void OnIdText(wxCommandEvent& event);
    void OnIdSelected(wxCommandEvent& event);
    void OnAddClick(wxCommandEvent& event);
    void OnModifyClick(wxCommandEvent& event);
    void OnDeleteIdClick(wxCommandEvent& event);
    void OnIdsOkClick(wxCommandEvent& event);

    LoginIdsDTX Data;
    // Ids in KnownLoginIds that OK has yet to write.
    std::vector<wxString> PendingLoginIds;
    // Index into both IdList and KnownLoginIds; -1 until a first selection.
    int SelectedIndex = -1;
    wxString SelectedLoginId;

    // The controls are child windows, which wxWidgets destroys with the dialog.
    wxTextCtrl* IdField = nullptr;
    wxListBox* IdList = nullptr;
    wxButton* AddButton = nullptr;
    wxButton* ModifyButton = nullptr;
    wxButton* DeleteButton = nullptr;
    wxButton* OkButton = nullptr;

    wxDECLARE_EVENT_TABLE();
};
