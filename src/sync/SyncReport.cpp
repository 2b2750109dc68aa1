/*
 * Shows the result of a synchronisation in three lists and lets the user delete checked local-only
 * sites from the database. Create builds the controls and places the window; the lists are filled
 * later, in TransferDataToWindow, which wx calls as the dialog opens, so SetDTX has to come before
 * that. Deleting goes through RemoveSites, and its count of removed sites decides which names are
 * recorded in the borrowed DeletedSites and which rows leave the list.
 */
#include "SyncReport.h"

#include "HelpPages.h"
#include "UiHelpers.h"
#include "DialogPlacement.h"
#include "Merge.h"
#include "WorkingDatabase.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

// Lets wx create the dialog by class name through the default constructor; the three list pointers
// stay null until Create has run.
wxIMPLEMENT_DYNAMIC_CLASS(SyncReport, wxDialog);

wxBEGIN_EVENT_TABLE(SyncReport, wxDialog)
    EVT_BUTTON(ID_SYNCREPORT_SELECT_ALL, SyncReport::OnSelectAllClick)
    EVT_BUTTON(ID_SYNCREPORT_DELETE, SyncReport::OnDeleteClick)
wxEND_EVENT_TABLE();

namespace {

// Copies the names, so deleting rows later leaves the borrowed vectors as they were.
wxArrayString Lines(const std::vector<wxString>& names)
{
    wxArrayString lines;
    lines.reserve(names.size());
    for (const auto& name : names) {
        lines.push_back(name);
    }
    return lines;
}

// The row owns the returned sizer. Each column has proportion 1, so spare width is shared equally.
wxBoxSizer* Column(wxSizer* row)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    row->Add(column, 1, wxEXPAND | wxALL, 5);
    return column;
}

}  // namespace

SyncReport::SyncReport(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                       const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool SyncReport::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                        const wxPoint& pos, const wxSize& size, long style)
{
    // Keeps command events from the dialog's controls from travelling on to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style)) {
        return false;
    }
    CreateControls();
    // Needs the native window, so it follows wxDialog::Create; the fitting after it needs the
    // sizer that CreateControls sets.
    SetHelpPage(this, helppage::SyncReport);
    FitAndCentreInWorkArea(this);
    return true;
}

void SyncReport::CreateControls()
{
    // Set before any child exists, so the controls created below inherit it. A valid DisplayFont
    // replaces it in TransferDataToWindow.
    SetFont(wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                   "Noto Sans Cond"));
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    top->Add(
        new wxStaticText(this, wxID_STATIC,
                         _("OK keeps these changes; Cancel undoes the whole synchronisation.")),
        0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 1, wxEXPAND | wxALL, 5);

    wxBoxSizer* added = Column(row);
    added->Add(new wxStaticText(this, wxID_STATIC, _("Added sites")), 0, wxALL, 5);
    AddedList = new wxListBox(this, ID_SYNCREPORT_ADDED, wxDefaultPosition, wxSize(-1, 200), 0,
                              nullptr, wxLB_MULTIPLE);
    SetAccessibleName(AddedList, _("Added sites"));
    added->Add(AddedList, 1, wxEXPAND | wxALL, 5);

    wxBoxSizer* modified = Column(row);
    modified->Add(new wxStaticText(this, wxID_STATIC, _("Modified sites")), 0, wxALL, 5);
    ModifiedList = new wxListBox(this, ID_SYNCREPORT_MODIFIED, wxDefaultPosition, wxSize(-1, 200),
                                 0, nullptr, wxLB_SINGLE);
    SetAccessibleName(ModifiedList, _("Modified sites"));
    modified->Add(ModifiedList, 1, wxEXPAND | wxALL, 5);

    wxBoxSizer* localOnly = Column(row);
    localOnly->Add(new wxStaticText(this, ID_SYNCREPORT_LOCAL_LABEL, _("Local-only sites")), 0,
                   wxALL, 5);
    LocalOnlyList = new wxCheckListBox(this, ID_SYNCREPORT_LOCAL_ONLY, wxDefaultPosition,
                                       wxSize(-1, 200), 0, nullptr, wxLB_SINGLE);
    SetAccessibleName(LocalOnlyList, _("Local-only sites"));
    localOnly->Add(LocalOnlyList, 1, wxEXPAND | wxALL, 5);
    auto* actions = new wxBoxSizer(wxHORIZONTAL);
    localOnly->Add(actions, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    actions->Add(new wxButton(this, ID_SYNCREPORT_SELECT_ALL, _("Select &all")), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, 5);
    actions->Add(new wxButton(this, ID_SYNCREPORT_DELETE, _("&Delete")), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // The class handles neither button itself: wxDialog reacts to the standard ids. Realize puts
    // the buttons in the platform's order, so it must follow both AddButton calls.
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

bool SyncReport::TransferDataToWindow()
{
    if (Dtx.DisplayFont.IsOk()) {
        ApplyFontWithinScreen(this, Dtx.DisplayFont);
    }
    // A null or empty vector leaves its list box as it stands; the same goes for the two below.
    if (Dtx.AddedSites != nullptr && !Dtx.AddedSites->empty()) {
        AddedList->Set(Lines(*Dtx.AddedSites));
    }
    if (Dtx.ModifiedSites != nullptr && !Dtx.ModifiedSites->empty()) {
        ModifiedList->Set(Lines(*Dtx.ModifiedSites));
    }
    if (Dtx.LocalOnlySites != nullptr && !Dtx.LocalOnlySites->empty()) {
        LocalOnlyList->Set(Lines(*Dtx.LocalOnlySites));
    }
    // Comes last because both the font and the rows can change the size the sizer asks for.
    GetSizer()->SetSizeHints(this);
    CentreOnParentInWorkArea(this);
    return true;
}

// Only ticks the rows; nothing is removed until Delete is pressed.
void SyncReport::OnSelectAllClick(wxCommandEvent&)
{
    for (unsigned row = 0; row < LocalOnlyList->GetCount(); ++row) {
        LocalOnlyList->Check(row, true);
    }
}

void SyncReport::OnDeleteClick(wxCommandEvent&)
{
    if (Dtx.Database == nullptr) {
        return;
    }
    wxArrayInt checked;
    LocalOnlyList->GetCheckedItems(checked);
    // Filled in the order of checked, so names[i] always belongs to row checked[i].
    std::vector<wxString> names;
    for (const int row : checked) {
        names.push_back(LocalOnlyList->GetString(row));
    }
    const RemovalOutcome outcome = RemoveSites(*Dtx.Database, names);
    // RemoveSites stops at the first failure, so the removed sites are the first outcome.Removed
    // names. With rows 1, 3 and 4 ticked and the third removal failing, Removed is 2: the names of
    // rows 1 and 3 are appended, then row 3 and row 1 are deleted, and row 4 stays.
    if (Dtx.DeletedSites != nullptr) {
        Dtx.DeletedSites->insert(Dtx.DeletedSites->end(), names.begin(),
                                 names.begin() + outcome.Removed);
    }
    // From the last row up, so the rows still to go keep their places.
    for (std::size_t i = outcome.Removed; i > 0; --i) {
        LocalOnlyList->Delete(checked[i - 1]);
    }
    if (outcome.Failed) {
        ShowMessage(this, "Suppression failed. Nothing was changed.");
    }
}
