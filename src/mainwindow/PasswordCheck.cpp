// The check-up of the passwords, opened from the command grid.
#include "Clavorium.h"

#include "PasswordCheckUp.h"
#include "SiteListView.h"
#include "WebSite.h"

#include <wx/textctrl.h>

// The count-down is paused before the dialog opens and restarted once it has closed, the selection
// cleared first.
void Clavorium::OnCheckPasswordsClick(wxCommandEvent&)
{
    PauseShutdownCountdown();
    CancelPendingCopy();

    PasswordCheckUpDTX dtx;
    dtx.Font = GetFont();
    dtx.Database = &Run.Database();
    // The dialog calls back into this window to edit a site, so the edit runs nested inside
    // ShowModal().
    dtx.OpenSite = [this](const wxString& site) { return ModifySiteFromCheckUp(site); };
    PasswordCheckUp dialog(this);
    dialog.SetData(dtx);
    dialog.ShowModal();
    if (!FindField->IsEmpty()) {
        ShowFoundSites();  // a site it opened may no longer hold the text, or now hold it
    }

    SiteList->SetSelection(wxNOT_FOUND);
    HideCode();
    RestartShutdownCountdown();
}

// Returns true only if the edit was confirmed with OK. The list shows names alone, so it is
// refilled just for a rename; a changed address or login id reaches a running find through
// ShowFoundSites() in the caller.
bool Clavorium::ModifySiteFromCheckUp(const wxString& site)
{
    WebSiteDTX dtx;
    dtx.Database = &Run.Database();
    dtx.OwnerX = GetPosition().x;
    dtx.OwnerY = GetPosition().y;
    dtx.EmptyDataMarker = Markers::EmptyData;
    dtx.KnownLoginIds = &KnownLoginIds;
    dtx.Font = GetFont();
    dtx.Title = ProgramIdentity::ProductName + _(" - Modify site");
    dtx.Mode = WebSiteModifyMode;
    dtx.SiteName = site;
    WebSite dialog(this);
    dialog.SetData(dtx);
    if (dialog.ShowModal() != wxID_OK) {
        return false;
    }
    if (dialog.GetData().SiteName != site) {
        RefillSiteList();
    }
    return true;
}
