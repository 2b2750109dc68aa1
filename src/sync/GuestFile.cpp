/*
 * A modal dialog that has the user pick a folder and lets OK through once Clavorium.ini is found
 * in it. Create builds the controls; a change in the picker then reaches OnFolderChanged, which
 * tests the folder and switches the OK button. A click on OK, or Return in the path field, ends in
 * OnFolderOk, which puts the path in Dtx for the caller to read with GetDTX.
 */
#include "GuestFile.h"

#include "HelpPages.h"
#include "UiHelpers.h"
#include "DialogPlacement.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

wxIMPLEMENT_DYNAMIC_CLASS(GuestFile, wxDialog);

wxBEGIN_EVENT_TABLE(GuestFile, wxDialog)
    EVT_DIRPICKER_CHANGED(ID_GUESTFILE_PICKER, GuestFile::OnFolderChanged)
    EVT_BUTTON(wxID_OK, GuestFile::OnFolderOk)
wxEND_EVENT_TABLE();

bool FolderHoldsDataFile(const wxString& folder)
{
    // An empty folder must fail here: wxFileName would make a bare relative name of it, and a
    // Clavorium.ini in the working directory would count as a match.
    return !folder.empty() && wxFileName(folder, "Clavorium.ini").FileExists();
}

wxString MissingDataFileMessage(const wxString& folder)
{
    wxString text = _("No Clavorium.ini file in '*'\nPlease select the relevant folder");
    text.Replace("*", folder);
    return text;
}

GuestFile::GuestFile(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                     const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool GuestFile::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                       const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style)) {
        return false;
    }
    CreateControls();
    SetHelpPage(this, helppage::SyncFolder);
    FitAndCentreInWorkArea(this);
    return true;
}

void GuestFile::CreateControls()
{
    // Set before the children are made, as a control takes over its parent's font when it is
    // created.
    SetFont(
        wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Tahoma"));
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    // The text field lets a path be typed or pasted as well as browsed to.
    FolderPicker = new wxDirPickerCtrl(this, ID_GUESTFILE_PICKER, wxEmptyString, wxEmptyString,
                                       wxDefaultPosition, wxSize(400, -1),
                                       wxDIRP_USE_TEXTCTRL | wxDIRP_DIR_MUST_EXIST);
    top->Add(FolderPicker, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    OkButton = new wxButton(this, wxID_OK, _("&OK"));
    // The picker starts empty, so OK starts disabled until OnFolderChanged finds the file.
    OkButton->Disable();
    buttons->AddButton(OkButton);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    if (wxTextCtrl* field = FolderPicker->GetTextCtrl()) {
        SetAccessibleName(field, _("Reference folder"));
    }
    OkButton->SetDefault();
    // The picker's field keeps Return to itself: accept a typed folder here.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        const wxWindow* field = FolderPicker->GetTextCtrl();
        if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && field != nullptr &&
            FindFocus() == field && OkButton->IsEnabled()) {
            // Sends the event a click on OK would send, so both ways end in OnFolderOk. Returning
            // without Skip keeps the key from being handled a second time; with OK disabled the
            // key takes its normal course.
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(OkButton);
            OkButton->GetEventHandler()->ProcessEvent(ok);
            return;
        }
        event.Skip();
    });
}

bool GuestFile::TransferDataToWindow()
{
    SetTitle(_("Select the reference ClavoriumData folder"));
    FolderPicker->GetPickerCtrl()->SetLabel(_("&Browse"));
    const bool done = wxDialog::TransferDataToWindow();
    // Measured again because the new button label can change the width needed.
    GetSizer()->SetSizeHints(this);
    CentreOnParentInWorkArea(this);
    return done;
}

void GuestFile::OnFolderChanged(wxFileDirPickerEvent&)
{
    const wxString folder = FolderPicker->GetPath();
    if (FolderHoldsDataFile(folder)) {
        OkButton->Enable();
        return;
    }
    OkButton->Disable();
    // While a path is typed each folder on the way is reported here: only a
    // browsed choice is answered with the message.
    const wxTextCtrl* field = FolderPicker->GetTextCtrl();
    if (field == nullptr || FindFocus() != field) {
        ShowMessage(this, MissingDataFileMessage(folder));
    }
}

void GuestFile::OnFolderOk(wxCommandEvent&)
{
    // Dtx is written here alone, so after Cancel it still holds what SetDTX gave it.
    Dtx.FolderPath = FolderPicker->GetPath();
    EndModal(wxID_OK);
}
