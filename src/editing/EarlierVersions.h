#pragma once

#include "Records.h"

#include <wx/panel.h>

#include <functional>
#include <vector>

class wxButton;
class wxListCtrl;
class wxListEvent;

// Window ids of the earlier versions in the website dialog.
enum EarlierVersionsId {
    ID_EARLIER_LIST = 10094,
    ID_EARLIER_SHOW_PASSWORDS = 10095,
    ID_EARLIER_COPY = 10096,
    ID_EARLIER_RESTORE = 10097,
};

// The name of a site's field as the website dialog shows it, translated.
wxString FieldTitle(SiteField field);

// One earlier value as a row shows it: a password as dots unless shown, the
// moment in local time, "This computer" for thisDevice.
struct EarlierRow {
    wxString Field;
    wxString Value;
    wxString When;
    wxString Computer;
};
EarlierRow RowOf(const EarlierValue& earlier, bool showPasswords, const wxString& thisDevice);

// The earlier versions of a site: a list, a way to show its passwords, to copy
// one, and to put a value back into the form. Hidden when there are none.
class EarlierVersions : public wxPanel {
public:
    using CopyPassword = std::function<void(const wxString&)>;
    using RestoreValue = std::function<void(const EarlierValue&)>;

    EarlierVersions(wxWindow* parent, CopyPassword copy, RestoreValue restore);
    // Shows history, newest first as it comes; hides the panel when empty.
    void SetHistory(const std::vector<EarlierValue>& history);
    bool PasswordsShown() const { return ShowPasswords; }

private:
    void Fill();
    void UpdateButtons();
    const EarlierValue* Selected() const;
    void OnShowPasswordsClick(wxCommandEvent& event);
    void OnCopyClick(wxCommandEvent& event);
    void OnRestoreClick(wxCommandEvent& event);

    CopyPassword Copy;
    RestoreValue Restore;
    std::vector<EarlierValue> History;
    bool ShowPasswords = false;
    wxListCtrl* List = nullptr;
    wxButton* ShowButton = nullptr;
    wxButton* CopyButton = nullptr;
    wxButton* RestoreButton = nullptr;
};
