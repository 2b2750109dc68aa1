/*
 * Lets the user add, rename and delete the login ids on offer. The vector behind
 * Data.KnownLoginIds changes as the user works, and a line of the list box has the same index
 * there. Renames and deletions are written to the database at once, while added ids wait in
 * PendingLoginIds until OK writes them in one transaction. Cancel withdraws the waiting ones but
 * undoes nothing else. Data must be filled in before the dialog is shown, as TransferDataToWindow
 * reads it.
 */
#include "LoginIds.h"

#include "DialogPlacement.h"
#include "DataFile.h"
#include "HelpPages.h"
#include "UiHelpers.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>

// Cancel has no entry: wxDialog's own handling ends the dialog through EndModal, which is
// overridden below.
wxBEGIN_EVENT_TABLE(LoginIds, wxDialog)
    EVT_TEXT(ID_LOGINIDS_FIELD, LoginIds::OnIdText)
    EVT_LISTBOX(ID_LOGINIDS_LIST, LoginIds::OnIdSelected)
    EVT_BUTTON(ID_LOGINIDS_ADD, LoginIds::OnAddClick)
    EVT_BUTTON(ID_LOGINIDS_MODIFY, LoginIds::OnModifyClick)
    EVT_BUTTON(ID_LOGINIDS_DELETE, LoginIds::OnDeleteIdClick)
    EVT_BUTTON(wxID_OK, LoginIds::OnIdsOkClick)
wxEND_EVENT_TABLE();

namespace {
bool Contains(const std::vector<wxString>& ids, const wxString& id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Plain character-code order: capitals before small letters.
void SortLoginIds(std::vector<wxString>& ids)
{
    std::sort(ids.begin(), ids.end());
}

wxString UpdateFailed()
{
    // Translated at each call; a global constant would be set before any language is loaded.
    return _("Update failed. Nothing was changed.");
}

}  // namespace

LoginIds::LoginIds(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                   const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool LoginIds::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                      const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style)) {
        return false;
    }
    CreateControls();
    SetHelpPage(this, helppage::LoginIds);
    // Needs the sizer CreateControls has set, and comes before Centre, which goes by the final
    // size.
    GetSizer()->SetSizeHints(this);
    Centre();
    return true;
}

void LoginIds::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    IdField = new wxTextCtrl(this, ID_LOGINIDS_FIELD, wxEmptyString, wxDefaultPosition,
                             wxSize(250, -1), wxTE_CENTRE);
    SetAccessibleName(IdField, _("Login Id"));
    top->Add(IdField, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    IdList = new wxListBox(this, ID_LOGINIDS_LIST, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                           wxLB_SINGLE);
    SetAccessibleName(IdList, _("Login ids"));
    // As wide as the field and taking any height the dialog is given.
    top->Add(IdList, 1, wxEXPAND | wxALL, 5);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    AddButton = new wxButton(this, ID_LOGINIDS_ADD, _("&Add"));
    ModifyButton = new wxButton(this, ID_LOGINIDS_MODIFY, _("&Modify"));
    DeleteButton = new wxButton(this, ID_LOGINIDS_DELETE, _("&Delete"));
    for (wxButton* button : {AddButton, ModifyButton, DeleteButton}) {
        // Nothing is typed or chosen yet: OnIdText enables Add, OnIdSelected the other two.
        button->Disable();
        row->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }

    auto* buttons = new wxStdDialogButtonSizer;
    OkButton = new wxButton(this, wxID_OK, _("&OK"));
    // Return in the field accepts, once there is something to save.
    OkButton->SetDefault();
    OkButton->Disable();
    buttons->AddButton(OkButton);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

bool LoginIds::TransferDataToWindow()
{
    // The font comes first, since FitToFont measures with it.
    if (Data.Font.IsOk()) {
        ApplyFontWithinScreen(this, Data.Font);
    }
    RefillList();
    FitToFont();
    FitAgainWhenIdle(this, [this] { FitToFont(); });
    return wxDialog::TransferDataToWindow();
}

// Best sizes are cached, so after a change of font each child must forget its own before Fit asks.
// The list keeps room for at least eight lines: at a character height of 20, 160 pixels.
void LoginIds::FitToFont()
{
    for (wxWindow* child : GetChildren()) {
        child->InvalidateBestSize();
    }
    IdList->SetMinSize(wxSize(-1, 8 * IdList->GetCharHeight()));
    Fit();
    Layout();
}

void LoginIds::RefillList()
{
    IdList->Clear();
    if (Data.KnownLoginIds != nullptr && !Data.KnownLoginIds->empty()) {
        wxArrayString lines;
        lines.reserve(Data.KnownLoginIds->size());
        for (const auto& id : *Data.KnownLoginIds) {
            lines.push_back(id);
        }
        IdList->Append(lines);
    }
    IdList->Fit();
}

// OK and Cancel both end here. After a successful OK, PendingLoginIds is already empty and nothing
// is withdrawn.
void LoginIds::EndModal(int retCode)
{
    // Ids that were never written must not stay on offer for the rest of the
    // run: they would vanish at the next start and could not be added again.
    DiscardPendingLoginIds();
    wxDialog::EndModal(retCode);
}

void LoginIds::DiscardPendingLoginIds()
{
    if (Data.KnownLoginIds != nullptr) {
        auto& known = *Data.KnownLoginIds;
        // Looked up by value, as sorting may have moved them since they were added.
        for (const auto& id : PendingLoginIds) {
            const auto at = std::find(known.begin(), known.end(), id);
            if (at != known.end()) {
                known.erase(at);
            }
        }
    }
    PendingLoginIds.clear();
}

void LoginIds::OnIdText(wxCommandEvent& WXUNUSED(event))
{
    // SetValue sends this event too. The handlers below that clear the field thereby switch OK
    // off, so each has to enable it after, not before.
    if (IdField->GetValue().empty()) {
        OkButton->Disable();
        DeleteButton->Disable();
        ModifyButton->Disable();
    } else {
        AddButton->Enable();
    }
}

void LoginIds::OnIdSelected(wxCommandEvent& WXUNUSED(event))
{
    const int line = IdList->GetSelection();
    if (line == wxNOT_FOUND) {
        return;
    }
    // Kept apart from the field, whose text the user may now edit: Modify needs the old name to
    // rename from.
    SelectedIndex = line;
    SelectedLoginId = IdList->GetString(line);
    IdField->SetValue(SelectedLoginId);
    ModifyButton->Enable();
    DeleteButton->Enable();
}

void LoginIds::OnAddClick(wxCommandEvent& WXUNUSED(event))
{
    auto& known = *Data.KnownLoginIds;
    const wxString text = IdField->GetValue();
    if (Contains(known, text)) {
        ShowMessage(nullptr, FillPlaceholders(_("'*' is already in use. Please change"), text));
        return;
    }
    const wxString problem = StorableProblemMessage(text);
    if (!problem.empty()) {
        ShowMessage(nullptr, problem);
        return;
    }
    if (known.size() >= MaxLoginIds) {
        ShowMessage(nullptr, _("No more login ids can be stored."));
        return;
    }

    known.push_back(text);
    SortLoginIds(known);
    RefillList();
    IdField->SetValue(wxEmptyString);
    Fit();
    Layout();
    // Waits for OK; being in known as well, it is caught when typed a second time.
    PendingLoginIds.push_back(text);
    AddButton->Disable();
    OkButton->Enable();
}

// Unchanged text, or no valid choice, returns without a message. A name already in the list and a
// failure in the database give the same one.
void LoginIds::OnModifyClick(wxCommandEvent& WXUNUSED(event))
{
    auto& known = *Data.KnownLoginIds;
    const wxString text = IdField->GetValue();
    if (text == SelectedLoginId || SelectedIndex < 0 ||
        static_cast<std::size_t>(SelectedIndex) >= known.size()) {
        return;
    }
    const wxString problem = StorableProblemMessage(text);
    if (!problem.empty()) {
        ShowMessage(nullptr, problem);
        return;
    }

    // The table only knows the ids already written, so a clash with one still
    // waiting for OK is caught here rather than by the primary key.
    bool renamed = false;
    if (!Contains(known, text)) {
        try {
            Transaction transaction(*Data.Database);
            Data.Database->RenameLoginId(SelectedLoginId, text);
            transaction.Commit();
            // Set after the commit, so the list in memory changes only once the table has.
            renamed = true;
        } catch (const wxSQLite3Exception&) {
            // Rolled back by the transaction; reported below.
        }
    }

    if (renamed) {
        // The new name may sort elsewhere: adam renamed to zoe goes from the front to the back.
        known.erase(known.begin() + SelectedIndex);
        known.push_back(text);
        SortLoginIds(known);
        // An id still waiting must wait under its new name, or OK would add the old one.
        const auto pending =
            std::find(PendingLoginIds.begin(), PendingLoginIds.end(), SelectedLoginId);
        if (pending != PendingLoginIds.end()) {
            *pending = text;
        }
        RefillList();
        IdField->SetValue(wxEmptyString);
        ModifyButton->Disable();
    } else {
        ShowMessage(nullptr, UpdateFailed());
    }
    OkButton->Enable();
}

void LoginIds::OnDeleteIdClick(wxCommandEvent& WXUNUSED(event))
{
    auto& known = *Data.KnownLoginIds;
    if (SelectedIndex < 0 || static_cast<std::size_t>(SelectedIndex) >= known.size()) {
        return;
    }
    try {
        // The database goes first: when it throws, list and vector are left as they were. Cancel
        // does not bring the id back.
        Data.Database->DeleteLoginId(SelectedLoginId);
    } catch (const wxSQLite3Exception&) {
        ShowMessage(nullptr, UpdateFailed());
        return;
    }

    IdField->SetValue(wxEmptyString);
    IdList->Delete(static_cast<unsigned int>(SelectedIndex));
    IdList->Refresh();
    known.erase(known.begin() + SelectedIndex);
    // Otherwise OK would write the deleted id again.
    const auto pending = std::find(PendingLoginIds.begin(), PendingLoginIds.end(), SelectedLoginId);
    if (pending != PendingLoginIds.end()) {
        PendingLoginIds.erase(pending);
    }
    DeleteButton->Disable();
    OkButton->Enable();
}

// Either all waiting ids are written or none.
void LoginIds::OnIdsOkClick(wxCommandEvent& WXUNUSED(event))
{
    try {
        Transaction transaction(*Data.Database);
        for (const auto& id : PendingLoginIds) {
            Data.Database->AddLoginId(id);
        }
        transaction.Commit();
    } catch (const wxSQLite3Exception&) {
        ShowMessage(nullptr, UpdateFailed());
        // PendingLoginIds is still full here, so EndModal takes the unsaved ids off the list.
        EndModal(wxID_CANCEL);
        return;
    }
    // Cleared first, or EndModal would take the ids just saved off the list.
    PendingLoginIds.clear();
    EndModal(wxID_OK);
}
