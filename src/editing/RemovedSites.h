#pragma once

#include <wx/dialog.h>

#include <vector>

class WorkingDatabase;
class wxButton;
class wxListCtrl;
class wxStaticText;

// Window ids of the removed sites.
enum RemovedSitesId {
    ID_REMOVED_SITES = 10130,
    ID_REMOVED_LIST = 10131,
    ID_REMOVED_RESTORE = 10132,
    ID_REMOVED_EMPTY = 10133,
};

// The sites removed in the last 30 days, newest removal first; Restore puts
// one back; Restored() names what came back.
class RemovedSites : public wxDialog {
public:
    RemovedSites(wxWindow* parent, WorkingDatabase& database);
    // The names the restored sites came back under.
    const std::vector<wxString>& Restored() const { return RestoredNames; }

private:
    void Fill();
    void UpdateButtons();
    void OnRestoreClick(wxCommandEvent& event);

    WorkingDatabase& Database;
    std::vector<wxString> Ids;  // by row
    std::vector<wxString> RestoredNames;
    wxListCtrl* List = nullptr;
    wxStaticText* EmptyText = nullptr;
    wxButton* RestoreButton = nullptr;
};
