#pragma once

#include "Breaches.h"
#include "CheckUp.h"

#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/intl.h>

#include <functional>
#include <vector>

class WorkingDatabase;
class wxListCtrl;
class wxListEvent;
class wxStaticText;

// Window ids of the password check-up.
enum PasswordCheckUpId {
    ID_CHECK_UP = 10100,
    ID_CHECK_UP_LIST = 10101,
    ID_CHECK_UP_SUMMARY = 10102,
    ID_CHECK_UP_ONLINE = 10103,
    ID_CHECK_UP_FILE = 10104,
};

// What the main window hands to the check-up. The database is borrowed.
class PasswordCheckUpDTX : public wxObject {
public:
    wxFont Font;
    WorkingDatabase* Database = nullptr;
    // Opens the website dialog of a site; true when it was saved.
    std::function<bool(const wxString& site)> OpenSite;
    BreachService Breaches = BreachService::Built();
    // Asks for a downloaded file of breached hashes; empty when cancelled.
    std::function<wxString()> ChooseBreachFile;
};

// Lists what the check-up finds, most serious first. A row opens its site;
// no password is ever shown.
class PasswordCheckUp : public wxDialog {
public:
    explicit PasswordCheckUp(wxWindow* parent);

    void SetData(const PasswordCheckUpDTX& data) { Data = data; }
    bool TransferDataToWindow() override;

    // For tests and the help pictures.
    const std::vector<Finding>& Shown() const { return Findings; }
    wxListCtrl* List() const { return FindingList; }
    // Opens the site of the row, as a double click does.
    void OpenRow(long row);

private:
    void CreateControls();
    // Checks the working database's sites again and shows what it finds.
    void RunCheckUp();
    void ShowFindings();
    void FitColumns();
    void OnRowActivated(wxListEvent& event);
    void OnOnlineClick(wxCommandEvent& event);
    void OnFileClick(wxCommandEvent& event);
    // The Breached findings in place of earlier ones.
    void TakeBreaches(std::vector<Finding> breached);
    // The question a look-up asks, from the sites as they are now.
    bool PrepareQuestion(BreachQuestion& question);

    PasswordCheckUpDTX Data;
    std::vector<Finding> Findings;
    wxListCtrl* FindingList = nullptr;
    wxStaticText* Summary = nullptr;
    std::vector<Finding> Breached;  // kept when the others are checked again
};
