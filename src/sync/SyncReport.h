#pragma once

#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/intl.h>
#include <wx/object.h>
#include <wx/string.h>

#include <vector>

class WorkingDatabase;
class wxCheckListBox;
class wxListBox;

enum SyncReportWindowId {
    ID_SYNCREPORT_DIALOG = 10068,
    ID_SYNCREPORT_ADDED = 10069,
    ID_SYNCREPORT_MODIFIED = 10070,
    ID_SYNCREPORT_LOCAL_LABEL = 10071,
    ID_SYNCREPORT_LOCAL_ONLY = 10072,
    ID_SYNCREPORT_SELECT_ALL = 10073,
    ID_SYNCREPORT_DELETE = 10074,
};

// What the report shows and where it records the sites it deleted. The lists
// and the database are borrowed from the main window; copying copies the
// references.
class SyncReportDTX : public wxObject {
public:
    const std::vector<wxString>* AddedSites = nullptr;
    wxFont DisplayFont;
    WorkingDatabase* Database = nullptr;
    const std::vector<wxString>* LocalOnlySites = nullptr;
    std::vector<wxString>* DeletedSites = nullptr;
    const std::vector<wxString>* ModifiedSites = nullptr;
};

// The outcome of a synchronisation in three columns: added, modified and
// local-only sites; local-only ones can be deleted here.
class SyncReport : public wxDialog {
public:
    static constexpr long Style =
        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL;

    SyncReport() = default;
    explicit SyncReport(wxWindow* parent, wxWindowID id = ID_SYNCREPORT_DIALOG,
                        const wxString& caption = _("Sync report"),
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                        long style = Style);
    bool Create(wxWindow* parent, wxWindowID id = ID_SYNCREPORT_DIALOG,
                const wxString& caption = _("Sync report"), const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = Style);

    void SetDTX(const SyncReportDTX& dtx) { Dtx = dtx; }
    const SyncReportDTX& GetDTX() const { return Dtx; }

    bool TransferDataToWindow() override;

private:
    void CreateControls();
    void OnSelectAllClick(wxCommandEvent& event);
    void OnDeleteClick(wxCommandEvent& event);

    SyncReportDTX Dtx;
    wxListBox* AddedList = nullptr;
    wxListBox* ModifiedList = nullptr;
    wxCheckListBox* LocalOnlyList = nullptr;

    wxDECLARE_DYNAMIC_CLASS(SyncReport);
    wxDECLARE_EVENT_TABLE();
};
