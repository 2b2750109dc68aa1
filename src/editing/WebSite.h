#pragma once

#include "Records.h"
#include "SiteNameSet.h"

#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/intl.h>
#include <wx/timer.h>

#include <functional>
#include <optional>
#include <vector>

class EarlierVersions;
class WorkingDatabase;
class wxButton;
class wxHyperlinkCtrl;
class wxHyperlinkEvent;
class wxListBox;
class wxRadioButton;
class wxTextCtrl;

// Window ids of the website dialog.
enum WebSiteId {
    ID_WEBSITE = 10075,
    ID_WEBSITE_NAME = 10076,
    ID_WEBSITE_URL = 10077,
    ID_WEBSITE_TEST_URL = 10078,
    ID_WEBSITE_LOGIN_ID = 10079,
    ID_WEBSITE_AVAILABLE_IDS = 10080,
    ID_WEBSITE_PASSWORD_LABEL = 10081,
    ID_WEBSITE_PASSWORD_PANEL = 10082,
    ID_WEBSITE_PASSWORD = 10083,
    ID_WEBSITE_PASSWORD_COUNT = 10084,
    ID_WEBSITE_LENGTH_20 = 10085,
    ID_WEBSITE_LENGTH_36 = 10086,
    ID_WEBSITE_GENERATE = 10087,
    ID_WEBSITE_ADDITIONAL_DATA = 10088,
    ID_WEBSITE_TIME_STAMP = 10089,
    ID_WEBSITE_TIMER = 10090,
    ID_WEBSITE_CODE_KEY = 10091,
    ID_WEBSITE_CURRENT_CODE = 10092,
    ID_WEBSITE_CODE_TIMER = 10093,
};

// Values of WebSiteDTX::Mode.
inline const wxString WebSiteNewMode = "New";
inline const wxString WebSiteModifyMode = "Modify";

// Characters accepted in a website name and in an address.
inline const wxString LettersAndDigits =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
inline const wxString WebsiteNameCharacters = LettersAndDigits + " '";
inline const wxString UrlExtraCharacters = "=_- %&#/.:?$+!*";
// The rest of what a URI may hold besides letters, digits and percent escapes.
inline const wxString UriExtraCharacters = "~@;,'()[]";
inline const wxString AddressCharacters =
    LettersAndDigits + UrlExtraCharacters + UriExtraCharacters;

// The first character of text that accepted does not hold (exact,
// case-sensitive), if any.
std::optional<wxUniChar> FirstRefusedCharacter(const wxString& text, const wxString& accepted);

// text with its first character upper-cased.
wxString CapitalizeFirst(const wxString& text);

// Why a website name or an address is refused, translated; empty when it is
// accepted. Covers the accepted characters and what the data file can hold.
// Characters of alsoAccepted pass too: a stored text may keep what it held.
wxString NameProblem(const wxString& name, const wxString& alsoAccepted = wxString());
wxString UrlProblem(const wxString& url, const wxString& urlCharacters);

// "'*' is already in use. Please change" for name.
wxString NameInUseMessage(const wxString& name);

// What the main window hands to the website dialog and reads back after
// wxID_OK. The database and the list of login ids are borrowed.
class WebSiteDTX : public wxObject {
public:
    wxString EmptyDataMarker = Markers::EmptyData;
    WorkingDatabase* Database = nullptr;
    bool IsCopy = false;
    // Read for "Available Ids"; a new login id is appended on save.
    std::vector<wxString>* KnownLoginIds = nullptr;
    // Every site's name, checked against the name typed; the saved name is
    // put in it. Null: the dialog reads the names from Database.
    SiteNameSet* TakenNames = nullptr;
    int OwnerX = 0;
    int OwnerY = 0;
    // The main window's font; none keeps the form's own.
    wxFont Font;
    wxString Mode = WebSiteNewMode;
    wxString Title;
    // In: the site to modify or copy. Out: the name it was saved under.
    wxString SiteName;
    // Puts an earlier password on the clipboard as the main window's copy
    // does; none: a plain copy, which the main window's erase empties.
    std::function<void(const wxString&)> CopyPassword;
};

// Creates or changes one row of Sites. Ends with wxID_OK once the row is
// written, wxID_CANCEL otherwise.
class WebSite : public wxDialog {
public:
    // With a title bar: without a border GTK gives the window no title, no
    // close box and no way to move it.
    static constexpr long DefaultStyle =
        wxCAPTION | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxCLOSE_BOX | wxTAB_TRAVERSAL;

    WebSite();
    explicit WebSite(wxWindow* parent, wxWindowID id = ID_WEBSITE,
                     const wxString& caption = _("Entry"), const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = DefaultStyle);
    bool Create(wxWindow* parent, wxWindowID id = ID_WEBSITE, const wxString& caption = _("Entry"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = DefaultStyle);

    void SetData(const WebSiteDTX& data) { Data = data; }
    const WebSiteDTX& GetData() const { return Data; }

    int ShowModal() override;
    bool TransferDataToWindow() override;

private:
    void CreateControls();
    void UpdateOkButton();
    // The first problem of any field, translated; empty when all can be saved.
    wxString InputProblem() const;
    // Throws wxSQLite3Exception.
    bool NameTaken(const wxString& name);
    // Whether a site has this name, ignoring letter case. Throws wxSQLite3Exception.
    bool HasSiteNamed(const wxString& name);
    // Throws wxSQLite3Exception.
    const SiteNameSet& TakenNames();
    bool KnowsLoginId(const wxString& id) const;
    // Writes the site; on failure reports it and returns false with nothing
    // written.
    bool SaveSite(const wxString& loginId, bool newLoginId);

    void OnWebsiteNameText(wxCommandEvent& event);
    void OnWebsiteNameLeave(wxMouseEvent& event);
    void OnUrlText(wxCommandEvent& event);
    void OnTestUrlClick(wxHyperlinkEvent& event);
    void OnLoginIdText(wxCommandEvent& event);
    void OnAvailableIdSelected(wxCommandEvent& event);
    void OnPasswordText(wxCommandEvent& event);
    void OnGenerateClick(wxCommandEvent& event);
    void OnCopyNoticeTimer(wxTimerEvent& event);
    void OnCodeKeyText(wxCommandEvent& event);
    void OnCodeTimer(wxTimerEvent& event);
    // The code of the key as typed, for the user to compare with the site's.
    void ShowCurrentCode();
    // The additional data as stored: the notes and the one-time code key's line.
    wxString StoredAdditionalData() const;
    void OnOkClick(wxCommandEvent& event);
    // Escape, the close box and Cancel: asks before what was typed is thrown away.
    void OnCancelClick(wxCommandEvent& event);
    // An earlier value back into its field of the form, not yet saved.
    void RestoreEarlier(const EarlierValue& earlier);
    void CopyEarlierPassword(const wxString& password);
    // What the user may have changed, field by field.
    std::vector<wxString> EditableTexts() const;

    WebSiteDTX Data;
    WorkingDatabase* Database = nullptr;
    wxString LoadedName;
    wxString LoadedUrl;
    bool NameEdited = false;
    std::optional<SiteRecord> LoadedSite;  // read as the dialog opens
    std::optional<SiteNameSet> OwnNames;   // when the caller gave none
    wxTimer CopyNoticeTimer{this, ID_WEBSITE_TIMER};
    wxTimer CodeTimer{this, ID_WEBSITE_CODE_TIMER};
    wxString UrlCharacters;
    std::vector<wxString> ShownTexts;  // EditableTexts() as the dialog opened

    wxTextCtrl* NameField = nullptr;
    wxTextCtrl* UrlField = nullptr;
    wxHyperlinkCtrl* TestUrlLink = nullptr;
    wxTextCtrl* LoginIdField = nullptr;
    wxListBox* AvailableIdsList = nullptr;
    wxTextCtrl* PasswordField = nullptr;
    wxTextCtrl* PasswordCountField = nullptr;
    wxRadioButton* Length20Radio = nullptr;
    wxRadioButton* Length36Radio = nullptr;
    wxTextCtrl* AdditionalDataField = nullptr;
    wxTextCtrl* CodeKeyField = nullptr;
    wxTextCtrl* CurrentCodeField = nullptr;
    wxTextCtrl* TimeStampField = nullptr;
    wxButton* OkButton = nullptr;
    EarlierVersions* Earlier = nullptr;

    wxDECLARE_EVENT_TABLE();
};
