// Adding, modifying, copying and removing sites, the login ids and the
// password shown by a right click.
#include "Clavorium.h"

#include "DialogPlacement.h"
#include "LoginIds.h"
#include "MessageDialogEx.h"
#include "RemovedSites.h"
#include "SiteListView.h"
#include "UiHelpers.h"
#include "WebSite.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

// The result holds bare pointers to the database, the login ids and the taken names, so all three
// must outlive the dialog that gets it. takenNames may be null: TakenSiteNames() returns that when
// reading the names failed, and the dialog then reads them itself.
WebSiteDTX SiteDialogData(WorkingDatabase& db, std::vector<wxString>& knownLoginIds,
                          SiteNameSet* takenNames, const wxPoint& owner)
{
    WebSiteDTX dtx;
    dtx.Database = &db;
    dtx.TakenNames = takenNames;
    dtx.OwnerX = owner.x;
    dtx.OwnerY = owner.y;
    dtx.EmptyDataMarker = Markers::EmptyData;
    dtx.KnownLoginIds = &knownLoginIds;
    return dtx;
}

// Takes the font apart from the rest, so the other overload can be used where no window font is at
// hand.
WebSiteDTX SiteDialogData(WorkingDatabase& db, std::vector<wxString>& knownLoginIds,
                          SiteNameSet* takenNames, const wxPoint& owner, const wxFont& font)
{
    WebSiteDTX dtx = SiteDialogData(db, knownLoginIds, takenNames, owner);
    dtx.Font = font;
    return dtx;
}

}  // namespace

// The count-down stays paused while the form is open and restarts whether the site was saved or
// cancelled.
void Clavorium::OnAddSiteClick(wxCommandEvent&)
{
    PauseShutdownCountdown();

    WebSiteDTX dtx =
        SiteDialogData(Run.Database(), KnownLoginIds, TakenSiteNames(), GetPosition(), GetFont());
    dtx.Title = ProgramIdentity::ProductName + _(" - Add a new site");
    dtx.Mode = WebSiteNewMode;
    dtx.IsCopy = false;
    WebSite dialog(this);
    dialog.SetData(dtx);
    if (dialog.ShowModal() == wxID_OK) {
        // The new name is put into SiteNames directly instead of reading the database again. The
        // sort leaves one plain run of names, so the count of top sites from the last refill no
        // longer holds and goes to 0.
        SiteNames.push_back(dialog.GetData().SiteName);
        std::sort(SiteNames.begin(), SiteNames.end());
        FillSiteList(SiteNames);
        TopSiteCount = 0;
        Fit();
        Layout();
        Update();
    }

    RestartShutdownCountdown();
    UpdateTitle();
    MoveToAnchor();
}

// Serves both Modify and its copy variant; only IsCopy tells the dialog which one is meant. In
// both cases SiteName is the selected site, the one the form starts from.
void Clavorium::ModifySelectedSite(bool copy)
{
    // An empty form of no site could not be saved.
    if (SelectedLine().empty()) {
        return;
    }
    PauseShutdownCountdown();
    CancelPendingCopy();

    WebSiteDTX dtx =
        SiteDialogData(Run.Database(), KnownLoginIds, TakenSiteNames(), GetPosition(), GetFont());
    dtx.Title = ProgramIdentity::ProductName + _(" - Modify site");
    dtx.Mode = WebSiteModifyMode;
    dtx.IsCopy = copy;
    dtx.SiteName = SelectedLine();
    // An earlier password goes the way of the current one: the green box erases it.
    dtx.CopyPassword = [this](const wxString& password) { HandOverSecret(password); };
    WebSite dialog(this);
    dialog.SetData(dtx);
    if (dialog.ShowModal() == wxID_OK) {
        // Compared while the line is still selected, since the selection is cleared further down.
        // A renamed site needs a full refill, as does a copy saved under another name.
        // RefillSiteList() repeats a running find by itself, so only the branch without a refill
        // has to call ShowFoundSites().
        if (dialog.GetData().SiteName != SelectedLine()) {
            RefillSiteList();
        } else if (!FindField->IsEmpty()) {
            // Its address or login id may have changed.
            ShowFoundSites();
        }
    }

    // Reached after Cancel too: the window goes back to having no site selected, and the buttons
    // that need one are disabled with it.
    Steps->LoginId->Clear();
    SiteList->SetSelection(wxNOT_FOUND);
    HideCode();  // the key may have changed with the site
    SiteButtons->Modify->Disable();
    SiteButtons->ModifyCopy->Disable();
    SiteButtons->Remove->Disable();
    RestartShutdownCountdown();
}

void Clavorium::OnModifySiteClick(wxCommandEvent&)
{
    ModifySelectedSite(false);
}

void Clavorium::OnModifyCopyClick(wxCommandEvent&)
{
    ModifySelectedSite(true);
}

// With no line selected nothing is asked or removed, but the steps after the question still run,
// so the paused count-down is restarted on every path.
void Clavorium::OnRemoveSiteClick(wxCommandEvent&)
{
    PauseShutdownCountdown();
    CancelPendingCopy();

    const int line = SiteList->GetSelection();
    if (line != wxNOT_FOUND) {
        const wxString name = SiteList->GetString(line);
        const wxString text = FillPlaceholders(_("Confirm removal of site '*'"), name);
        // Two answers, and Return keeps the site.
        wxMessageDialog question(nullptr, text + _("?"), _("Remove site"),
                                 wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
        question.SetExtendedMessage(
            _("The site goes to \"Removed sites\" for 30 days; \"Removed sites...\" in the main "
              "window brings it back."));
        question.SetYesNoLabels(_("&Remove"), _("&Cancel"));
        if (question.ShowModal() == wxID_YES) {
            try {
                // The database comes first: if it throws, the line and the name stay in the list,
                // which then still agrees with what is stored.
                Run.Database().RemoveSite(name);
                SiteList->Delete(line);
                // Looked up by name, because during a find the line number counts the found lines
                // only and is no index into SiteNames.
                const auto found = std::find(SiteNames.begin(), SiteNames.end(), name);
                if (found != SiteNames.end()) {
                    SiteNames.erase(found);
                }
                if (!FindField->IsEmpty()) {
                    ShowFoundSites();  // the count of sites changed too
                }
                Steps->LoginId->Clear();
            } catch (const wxSQLite3Exception&) {
                ReportUpdateFailure();
            }
        }
    }

    Steps->ConnectLink->Disable();
    SiteList->SetSelection(wxNOT_FOUND);
    HideCode();
    RestartShutdownCountdown();
    UpdateTitle();
}

// The dialog works on the database itself, so the list is read again only when it reports restored
// sites. Otherwise the lines, and the login id shown, stay as they were.
void Clavorium::OnRemovedSitesClick(wxCommandEvent&)
{
    PauseShutdownCountdown();
    CancelPendingCopy();
    RemovedSites dialog(this, Run.Database());
    ApplyFontWithinScreen(&dialog, GetFont());
    dialog.ShowModal();
    if (!dialog.Restored().empty()) {
        RefillSiteList();
        Steps->LoginId->Clear();
        Fit();
        Layout();
    }
    RestartShutdownCountdown();
    UpdateTitle();
}

// The password is read from the database at each click. A site without one gives an empty text,
// while a failed read is reported and returns before the box opens, so a failure is never shown as
// an empty password.
void Clavorium::OnShowPasswordRightClick(wxMouseEvent&)
{
    try {
        CurrentPassword = Run.Database().ReadPassword(SelectedLine()).value_or("");
    } catch (const wxSQLite3Exception&) {
        ReportUpdateFailure();
        return;
    }
    wxMessageDialogEx box(CurrentPassword, _("Password"), wxOK | wxICON_INFORMATION);
    box.ShowModal();
    // Not skipped: the click stays away from the button.
}

// The keyboard's way to the right click: the Menu key or Shift+F10. Any other key is skipped, so
// the button still handles it as usual, F10 without Shift included.
void Clavorium::OnShowPasswordKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key != WXK_MENU && !(key == WXK_F10 && event.ShiftDown())) {
        event.Skip();
        return;
    }
    // The handler ignores its event, so a bare one without position or button state is enough.
    wxMouseEvent click(wxEVT_RIGHT_UP);
    OnShowPasswordRightClick(click);
}

void Clavorium::OnLoginIdsClick(wxCommandEvent&)
{
    // The dialog gets the window's own list by pointer, not a copy, so the list must not be
    // replaced while it is open.
    LoginIdsDTX dtx;
    dtx.Font = GetFont();
    dtx.Database = &Run.Database();
    dtx.KnownLoginIds = &KnownLoginIds;
    LoginIds dialog(this);
    dialog.SetDTX(dtx);
    dialog.ShowModal();
}
