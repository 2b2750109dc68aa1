/*
 * Lists recently removed sites and puts a selected one back through the working database. Fill
 * reads the removed sites and builds the rows and Ids side by side, so that a row number leads to
 * the id to restore. Restoring by button or by activating a row ends in OnRestoreClick, which
 * notes the name the site came back under and then calls Fill again.
 */
#include "RemovedSites.h"

#include "HelpPages.h"
#include "Moments.h"
#include "UiHelpers.h"
#include "WorkingDatabase.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <sqlite3.h>

RemovedSites::RemovedSites(wxWindow* parent, WorkingDatabase& database)
    : wxDialog(parent, ID_REMOVED_SITES, _("Removed sites"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxRESIZE_BORDER | wxCLOSE_BOX),
      Database(database)
{
    SetHelpPage(this, helppage::RemovedSites);
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* label = new wxStaticText(
        this, wxID_STATIC, _("&Sites removed in the last 30 days, kept here to be restored:"));
    top->Add(label, 0, wxALL, 5);
    List = new wxListCtrl(this, ID_REMOVED_LIST, wxDefaultPosition, wxSize(480, 200),
                          wxLC_REPORT | wxLC_SINGLE_SEL);
    NameAfterLabel(List, label);
    List->AppendColumn(_("Website name"), wxLIST_FORMAT_LEFT, 200);
    List->AppendColumn(_("Login Id"), wxLIST_FORMAT_LEFT, 100);
    List->AppendColumn(_("Removed on"), wxLIST_FORMAT_LEFT, 170);
    top->Add(List, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    EmptyText =
        new wxStaticText(this, ID_REMOVED_EMPTY, _("No site was removed in the last 30 days."));
    top->Add(EmptyText, 0, wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    RestoreButton = new wxButton(this, ID_REMOVED_RESTORE, _("&Restore"));
    SetAccessibleName(RestoreButton, _("Restore the selected site"));
    buttons->Add(RestoreButton, 0, wxALL, 5);
    auto* close = new wxButton(this, wxID_CANCEL, _("C&lose"));
    buttons->Add(close, 0, wxALL, 5);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetEscapeId(wxID_CANCEL);

    RestoreButton->Bind(wxEVT_BUTTON, &RemovedSites::OnRestoreClick, this);
    List->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { UpdateButtons(); });
    List->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { UpdateButtons(); });
    // Double click or Return on a row does the same as the button. The handler ignores its event,
    // so an empty one will do.
    List->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) {
        wxCommandEvent restore;
        OnRestoreClick(restore);
    });
    // Fill uses the list, the empty text and the button, so it has to wait until all three exist.
    Fill();
    GetSizer()->SetSizeHints(this);
    Centre();
}

void RemovedSites::Fill()
{
    List->DeleteAllItems();
    Ids.clear();
    std::vector<WorkingDatabase::RemovedSite> removed;
    try {
        removed = Database.RemovedSites();
    } catch (const wxSQLite3Exception&) {
        ShowMessage(this, _("Update failed. Nothing was changed."));
    }
    // Rows are appended and never sorted, so the id pushed here has the same index as its row.
    // Sorting the list alone would make Restore act on the wrong site.
    for (const auto& site : removed) {
        const long row = List->InsertItem(List->GetItemCount(), site.Site.WebSite);
        List->SetItem(row, 1, site.Site.UserId);
        wxString when = Moments::ToTimeStamp(site.Removed);
        when.Replace("T", " ");
        List->SetItem(row, 2, when);
        Ids.push_back(site.Site.Id);
    }
    // Selecting the first row lets the user restore at once, and again after each refill; an empty
    // list has no row 0 to select.
    if (!Ids.empty()) {
        List->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
    EmptyText->Show(Ids.empty());
    Layout();
    UpdateButtons();
}

void RemovedSites::UpdateButtons()
{
    RestoreButton->Enable(List->GetSelectedItemCount() > 0);
}

// GetNextItem gives -1 when nothing is selected. The upper bound keeps a row without an id from
// being looked up.
void RemovedSites::OnRestoreClick(wxCommandEvent&)
{
    const long row = List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0 || static_cast<std::size_t>(row) >= Ids.size()) {
        return;
    }
    try {
        // An empty result means no site came back, so no name is recorded.
        if (const auto name = Database.RestoreSite(Ids[static_cast<std::size_t>(row)])) {
            RestoredNames.push_back(*name);
        }
    } catch (const wxSQLite3Exception&) {
        ShowMessage(this, _("Update failed. Nothing was changed."));
    }
    // The list is read afresh after success and failure alike, so it shows what the database holds
    // now.
    Fill();
}
