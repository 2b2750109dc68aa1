/*
 * Lists the earlier values of a site's fields and offers to copy a password or restore a value.
 * SetHistory keeps a copy of the history and Fill makes one row per value through RowOf, so row i
 * stands for History[i]; Selected leans on that to turn the chosen row back into a value. The
 * buttons hand that value to the Copy and Restore callbacks given at construction; the panel
 * itself saves nothing.
 */
#include "EarlierVersions.h"

#include "Moments.h"
#include "UiHelpers.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

wxString FieldTitle(SiteField field)
{
    // No default label, so that a compiler can warn when a new field has no title.
    switch (field) {
        case SiteField::Name:
            return _("Website name");
        case SiteField::Url:
            return _("Address");
        case SiteField::UserId:
            return _("Login Id");
        case SiteField::Password:
            return _("Password");
        case SiteField::AdditionalData:
            break;
    }
    return _("Additional data");
}

EarlierRow RowOf(const EarlierValue& earlier, bool showPasswords, const wxString& thisDevice)
{
    EarlierRow row;
    row.Field = FieldTitle(earlier.Field);
    // Tested before the empty marker, so a hidden empty password shows eight dots as well.
    if (earlier.Field == SiteField::Password && !showPasswords) {
        // As many dots whatever the length: the list says nothing of the secret.
        row.Value = wxString(wxUniChar(0x2022), 8);
    } else if (earlier.Value == Markers::EmptyData) {
        row.Value.clear();
    } else {
        // One line per row: the additional data may hold several.
        row.Value = earlier.Value;
        row.Value.Replace("\n", " ");
    }
    row.When = Moments::ToTimeStamp(earlier.When.Moment);
    row.When.Replace("T", " ");
    row.Computer = earlier.When.Device == thisDevice ? _("This computer") : earlier.When.Device;
    return row;
}

EarlierVersions::EarlierVersions(wxWindow* parent, CopyPassword copy, RestoreValue restore)
    : wxPanel(parent, wxID_ANY), Copy(std::move(copy)), Restore(std::move(restore))
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    auto* label = new wxStaticText(this, wxID_STATIC, _("&Earlier versions"));
    sizer->Add(label, 0, wxLEFT | wxRIGHT | wxTOP, 5);
    List = new wxListCtrl(this, ID_EARLIER_LIST, wxDefaultPosition, wxSize(600, 130),
                          wxLC_REPORT | wxLC_SINGLE_SEL);
    NameAfterLabel(List, label);
    List->AppendColumn(_("Field"), wxLIST_FORMAT_LEFT, 115);
    List->AppendColumn(_("Value"), wxLIST_FORMAT_LEFT, 180);
    List->AppendColumn(_("When"), wxLIST_FORMAT_LEFT, 160);
    List->AppendColumn(_("Computer"), wxLIST_FORMAT_LEFT, 120);
    sizer->Add(List, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    ShowButton = new wxButton(this, ID_EARLIER_SHOW_PASSWORDS, _("&Show passwords"));
    CopyButton = new wxButton(this, ID_EARLIER_COPY, _("Cop&y password"));
    RestoreButton = new wxButton(this, ID_EARLIER_RESTORE, _("&Restore"));
    RestoreButton->SetToolTip(_("Put this value back into the form; OK saves it"));
    for (wxButton* button : {ShowButton, CopyButton, RestoreButton}) {
        buttons->Add(button, 0, wxRIGHT, 5);
    }
    sizer->Add(buttons, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);

    ShowButton->Bind(wxEVT_BUTTON, &EarlierVersions::OnShowPasswordsClick, this);
    CopyButton->Bind(wxEVT_BUTTON, &EarlierVersions::OnCopyClick, this);
    RestoreButton->Bind(wxEVT_BUTTON, &EarlierVersions::OnRestoreClick, this);
    // Both events are needed: losing the selection must switch the buttons off too.
    List->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { UpdateButtons(); });
    List->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { UpdateButtons(); });
    // Hidden until SetHistory brings something to show.
    Hide();
}

void EarlierVersions::SetHistory(const std::vector<EarlierValue>& history)
{
    History = history;
    Fill();
    Show(!History.empty());
}

// Rebuilds all rows, as RowOf settles how passwords look. DeleteAllItems drops the selection, so
// its row number is kept and set again: row 2 stays chosen when the passwords are shown or hidden.
void EarlierVersions::Fill()
{
    const long selected = List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    List->DeleteAllItems();
    const wxString& device = Moments::ThisDevice();
    for (std::size_t i = 0; i < History.size(); ++i) {
        const EarlierRow row = RowOf(History[i], ShowPasswords, device);
        const long item = List->InsertItem(static_cast<long>(i), row.Field);
        List->SetItem(item, 1, row.Value);
        List->SetItem(item, 2, row.When);
        List->SetItem(item, 3, row.Computer);
    }
    // A shorter history may have no such row any more.
    if (selected >= 0 && selected < List->GetItemCount()) {
        List->SetItemState(selected, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
    const bool anyPassword = std::any_of(History.begin(), History.end(), [](const EarlierValue& e) {
        return e.Field == SiteField::Password;
    });
    // Nothing to show or copy without a password among the values.
    ShowButton->Show(anyPassword);
    CopyButton->Show(anyPassword);
    UpdateButtons();
}

// The pointer leads into History: use it at once, as the next SetHistory makes it invalid. Null
// when no row is chosen.
const EarlierValue* EarlierVersions::Selected() const
{
    const long item = List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (item < 0 || static_cast<std::size_t>(item) >= History.size()) {
        return nullptr;
    }
    return &History[static_cast<std::size_t>(item)];
}

void EarlierVersions::UpdateButtons()
{
    const EarlierValue* selected = Selected();
    CopyButton->Enable(selected != nullptr && selected->Field == SiteField::Password);
    RestoreButton->Enable(selected != nullptr);
}

void EarlierVersions::OnShowPasswordsClick(wxCommandEvent&)
{
    ShowPasswords = !ShowPasswords;
    // The label names what the next click does; its width changes, hence the Layout below.
    ShowButton->SetLabel(ShowPasswords ? _("&Hide passwords") : _("&Show passwords"));
    Fill();
    Layout();
}

void EarlierVersions::OnCopyClick(wxCommandEvent&)
{
    const EarlierValue* selected = Selected();
    // Hands over the stored value, whatever the row shows: copying works while the passwords are
    // dots. An empty callback would throw when called.
    if (selected != nullptr && selected->Field == SiteField::Password && Copy) {
        Copy(selected->Value);
    }
}

void EarlierVersions::OnRestoreClick(wxCommandEvent&)
{
    const EarlierValue* selected = Selected();
    // The whole EarlierValue goes along, so the receiver knows which field it belongs to.
    if (selected != nullptr && Restore) {
        Restore(*selected);
    }
}
