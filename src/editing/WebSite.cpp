/*
 * Lets the user create, modify or copy one site record. The caller fills Data and calls ShowModal,
 * which reads the record first; TransferDataToWindow then loads the fields, takes the snapshot
 * that Cancel compares with and starts the timers. Text events check what was typed and switch the
 * OK button, while OnOkClick repeats the checks that need the database, saves in one transaction
 * and only then updates the lists shared with the caller. LoadedName ties these steps together: it
 * is empty for a new site and otherwise names the record that was opened.
 */
#include "WebSite.h"

#include "Browser.h"
#include "DataFile.h"
#include "EarlierVersions.h"
#include "DialogPlacement.h"
#include "HelpPages.h"
#include "NameFolding.h"
#include "OneTimeCode.h"
#include "PasswordGenerator.h"
#include "UiHelpers.h"
#include "WorkingDatabase.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/gbsizer.h>
#include <wx/hyperlink.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <sqlite3.h>

#include <algorithm>
#include <ctime>

namespace {

// EntryColour marks the three fields that must be filled before OK is enabled: name, login id and
// password. CounterColour is for read-only fields that the dialog fills itself.
const wxColour EntryColour(254, 222, 245);
const wxColour PasswordColour(202, 255, 149);
const wxColour CounterColour(235, 235, 235);

// In the translated text, '*' stands for the refused character and '?' for the kind of field, so a
// translation has to keep both marks.
wxString RefusedCharacterMessage(wxUniChar character, const wxString& where)
{
    return FillPlaceholders(_("Character '*' is not accepted in a ?."), wxString(character), where);
}

wxFont DialogFont()
{
    return wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Tahoma");
}

}  // namespace

// The accepted characters are a plain list, not a pattern. With "abc" accepted, "cab" gives no
// result and "a-b+" gives '-', the first one not in the list. An empty text has nothing to refuse.
std::optional<wxUniChar> FirstRefusedCharacter(const wxString& text, const wxString& accepted)
{
    for (const wxUniChar c : text) {
        if (accepted.Find(c) == wxNOT_FOUND) {
            return c;
        }
    }
    return std::nullopt;
}

wxString CapitalizeFirst(const wxString& text)
{
    if (text.empty()) {
        return text;
    }
    wxString result = text;
    result[0] = wxToupper(static_cast<wxChar>(result[0]));
    return result;
}

// An empty result means the name can be used. Callers pass the name the site was loaded with as
// alsoAccepted, so that a stored name with a character outside the usual set can still be edited.
// An empty name passes the character check; UpdateOkButton is what holds it back.
wxString NameProblem(const wxString& name, const wxString& alsoAccepted)
{
    if (const auto refused = FirstRefusedCharacter(name, WebsiteNameCharacters + alsoAccepted)) {
        return RefusedCharacterMessage(*refused, _("website name"));
    }
    return StorableProblemMessage(name);
}

// Works like NameProblem, except that the caller builds the whole accepted set, here the usual
// address characters plus those of the loaded address.
wxString UrlProblem(const wxString& url, const wxString& urlCharacters)
{
    if (const auto refused = FirstRefusedCharacter(url, urlCharacters)) {
        return RefusedCharacterMessage(*refused, "Url");
    }
    return StorableProblemMessage(url);
}

wxString NameInUseMessage(const wxString& name)
{
    return FillPlaceholders(_("'*' is already in use. Please change"), name);
}

wxBEGIN_EVENT_TABLE(WebSite, wxDialog)
    EVT_TEXT(ID_WEBSITE_NAME, WebSite::OnWebsiteNameText)
    EVT_TEXT(ID_WEBSITE_URL, WebSite::OnUrlText)
    EVT_HYPERLINK(ID_WEBSITE_TEST_URL, WebSite::OnTestUrlClick)
    EVT_TEXT(ID_WEBSITE_LOGIN_ID, WebSite::OnLoginIdText)
    EVT_LISTBOX(ID_WEBSITE_AVAILABLE_IDS, WebSite::OnAvailableIdSelected)
    EVT_TEXT(ID_WEBSITE_PASSWORD, WebSite::OnPasswordText)
    EVT_BUTTON(ID_WEBSITE_GENERATE, WebSite::OnGenerateClick)
    EVT_TEXT(ID_WEBSITE_ADDITIONAL_DATA, WebSite::OnLoginIdText)
    EVT_BUTTON(wxID_OK, WebSite::OnOkClick)
    EVT_BUTTON(wxID_CANCEL, WebSite::OnCancelClick)
    EVT_TIMER(ID_WEBSITE_TIMER, WebSite::OnCopyNoticeTimer)
    EVT_TEXT(ID_WEBSITE_CODE_KEY, WebSite::OnCodeKeyText)
    EVT_TIMER(ID_WEBSITE_CODE_TIMER, WebSite::OnCodeTimer)
wxEND_EVENT_TABLE()

WebSite::WebSite() = default;

WebSite::WebSite(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                 const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool WebSite::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                     const wxSize& size, long style)
{
    // Keeps command events of the fields from travelling on to the parent window, whose own
    // handlers could otherwise answer them.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style)) {
        return false;
    }
    // Set before the controls are made, because child windows take over the font of their parent
    // when they are created.
    SetFont(DialogFont());
    CreateControls();
    SetHelpPage(this, helppage::Website);
    GetSizer()->SetSizeHints(this);
    Centre();
    SetFont(DialogFont());
    return true;
}

void WebSite::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* grid = new wxGridBagSizer(0, 0);
    top->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    const int label = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL;
    const int field = wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL;
    const auto cell = [](int row, int column) { return wxGBPosition(row, column); };

    auto* nameLabel = new wxStaticText(this, wxID_STATIC, _("&Website name (e.g. Le Monde)"));
    grid->Add(nameLabel, cell(0, 0), wxDefaultSpan, label, 5);
    NameField =
        new wxTextCtrl(this, ID_WEBSITE_NAME, wxString(), wxDefaultPosition, wxSize(200, -1));
    NameAfterLabel(NameField, nameLabel);
    NameField->SetBackgroundColour(EntryColour);
    grid->Add(NameField, cell(0, 1), wxDefaultSpan, field, 5);

    auto* urlLabel = new wxStaticText(
        this, wxID_STATIC, _("Website Internet address (&URL)\n(Copy from browser and paste)"));
    grid->Add(urlLabel, cell(1, 0), wxDefaultSpan, label, 5);
    UrlField = new wxTextCtrl(this, ID_WEBSITE_URL, wxString(), wxDefaultPosition, wxSize(400, -1));
    NameAfterLabel(UrlField, urlLabel);
    grid->Add(UrlField, cell(1, 1), wxDefaultSpan, field, 5);
    TestUrlLink = new wxHyperlinkCtrl(this, ID_WEBSITE_TEST_URL, _("Test URL"), wxString());
    // The reserved space keeps the grid from shifting when the link appears or goes as the address
    // is typed. The link starts hidden because there is no address to test yet.
    grid->Add(TestUrlLink, cell(1, 2), wxDefaultSpan, field | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 5);
    TestUrlLink->Hide();

    auto* loginIdLabel =
        new wxStaticText(this, wxID_STATIC, _("&Login Id (e.g. ") + "jane.doe@example.com" + ")");
    grid->Add(loginIdLabel, cell(2, 0), wxDefaultSpan, label, 5);
    LoginIdField =
        new wxTextCtrl(this, ID_WEBSITE_LOGIN_ID, wxString(), wxDefaultPosition, wxSize(400, -1));
    NameAfterLabel(LoginIdField, loginIdLabel);
    LoginIdField->SetBackgroundColour(EntryColour);
    grid->Add(LoginIdField, cell(2, 1), wxDefaultSpan, field, 5);

    auto* idsBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Available Ids"));
    AvailableIdsList = new wxListBox(idsBox->GetStaticBox(), ID_WEBSITE_AVAILABLE_IDS,
                                     wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    NameAfterLabel(AvailableIdsList, idsBox->GetStaticBox());
    // Tab on from the login id must not replace it with the first id.
    KeepSelectionOnFocus(AvailableIdsList);
    idsBox->Add(AvailableIdsList, 1, wxEXPAND | wxALL, 5);
    // The span of four rows puts the list beside rows 2 to 5: login id, password, additional data
    // and one-time code key.
    grid->Add(idsBox, cell(2, 2), wxGBSpan(4, 1), wxALL, 5);

    auto* labelPanel = new wxPanel(this, ID_WEBSITE_PASSWORD_LABEL, wxDefaultPosition,
                                   wxDefaultSize, wxNO_BORDER | wxTAB_TRAVERSAL);
    labelPanel->SetBackgroundColour(PasswordColour);
    auto* labelSizer = new wxBoxSizer(wxVERTICAL);
    labelPanel->SetSizer(labelSizer);
    auto* passwordLabel = new wxStaticText(labelPanel, wxID_STATIC, _("&Password"));
    labelSizer->Add(passwordLabel, 0, wxALIGN_CENTER, 0);
    // Only colour behind a label: the keyboard has nothing to do there.
    KeepOutOfFocus(labelPanel);
    grid->Add(labelPanel, cell(3, 0), wxDefaultSpan, wxALIGN_CENTER | wxALL, 5);

    auto* passwordPanel = new wxPanel(this, ID_WEBSITE_PASSWORD_PANEL, wxDefaultPosition,
                                      wxDefaultSize, wxNO_BORDER | wxTAB_TRAVERSAL);
    passwordPanel->SetBackgroundColour(PasswordColour);
    auto* panelGrid = new wxGridBagSizer(0, 0);
    passwordPanel->SetSizer(panelGrid);
    auto* groups = new wxBoxSizer(wxVERTICAL);
    panelGrid->Add(groups, cell(0, 1), wxDefaultSpan, wxALL, 5);

    auto* manual = new wxStaticBoxSizer(wxHORIZONTAL, passwordPanel, _("Manual"));
    groups->Add(manual, 0, wxEXPAND | wxALL, 5);
    PasswordField = new wxTextCtrl(manual->GetStaticBox(), ID_WEBSITE_PASSWORD, wxString(),
                                   wxDefaultPosition, wxSize(320, -1));
    PasswordField->SetBackgroundColour(EntryColour);
    NameAfterLabel(PasswordField, passwordLabel);
    manual->Add(PasswordField, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    PasswordCountField =
        new wxTextCtrl(manual->GetStaticBox(), ID_WEBSITE_PASSWORD_COUNT, wxString(),
                       wxDefaultPosition, wxSize(35, -1), wxTE_READONLY | wxTE_CENTER);
    PasswordCountField->SetBackgroundColour(CounterColour);
    SetAccessibleName(PasswordCountField, _("Number of characters"));
    manual->Add(PasswordCountField, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* generated = new wxStaticBoxSizer(wxHORIZONTAL, passwordPanel, _("Computer-generated"));
    groups->Add(generated, 0, wxEXPAND | wxALL, 5);
    SetHelpPage(generated->GetStaticBox(), helppage::Generator);
    // wxRB_GROUP starts a new group and the next radio button joins it, so exactly one length is
    // chosen. OnGenerateClick relies on this and asks only the first button.
    Length20Radio =
        new wxRadioButton(generated->GetStaticBox(), ID_WEBSITE_LENGTH_20, _("&20 characters"),
                          wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    Length20Radio->SetValue(true);
    generated->Add(Length20Radio, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    Length36Radio =
        new wxRadioButton(generated->GetStaticBox(), ID_WEBSITE_LENGTH_36, _("&36 characters"));
    Length36Radio->SetValue(false);
    generated->Add(Length36Radio, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    generated->Add(new wxButton(generated->GetStaticBox(), ID_WEBSITE_GENERATE, _("&Generate")), 0,
                   wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(passwordPanel, cell(3, 1), wxDefaultSpan, field, 5);

    auto* additionalLabel = new wxStaticText(this, wxID_STATIC, _("A&dditional data (optional)"));
    grid->Add(additionalLabel, cell(4, 0), wxDefaultSpan, label, 5);
    AdditionalDataField = new wxTextCtrl(this, ID_WEBSITE_ADDITIONAL_DATA, wxString(),
                                         wxDefaultPosition, wxSize(218, 80), wxTE_MULTILINE);
    NameAfterLabel(AdditionalDataField, additionalLabel);
    grid->Add(AdditionalDataField, cell(4, 1), wxDefaultSpan, field, 5);

    // The key is kept as the "TOTP:" line of the additional data, as imports write it.
    auto* codeKeyLabel = new wxStaticText(this, wxID_STATIC, _("One-time code &key"));
    grid->Add(codeKeyLabel, cell(5, 0), wxDefaultSpan, label, 5);
    auto* codeRow = new wxBoxSizer(wxHORIZONTAL);
    CodeKeyField =
        new wxTextCtrl(this, ID_WEBSITE_CODE_KEY, wxString(), wxDefaultPosition, wxSize(280, -1));
    CodeKeyField->SetToolTip(_("An otpauth:// address or a base32 key"));
    NameAfterLabel(CodeKeyField, codeKeyLabel);
    codeRow->Add(CodeKeyField, 0, wxALIGN_CENTER_VERTICAL);
    CurrentCodeField = new wxTextCtrl(this, ID_WEBSITE_CURRENT_CODE, wxString(), wxDefaultPosition,
                                      wxSize(110, -1), wxTE_READONLY | wxTE_CENTER);
    CurrentCodeField->SetBackgroundColour(CounterColour);
    SetAccessibleName(CurrentCodeField, _("Current one-time code"));
    CurrentCodeField->SetToolTip(_("Current one-time code"));
    codeRow->Add(CurrentCodeField, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    grid->Add(codeRow, cell(5, 1), wxDefaultSpan, field, 5);

    auto* timeStampLabel = new wxStaticText(this, wxID_STATIC, _("Last &modification date"));
    grid->Add(timeStampLabel, cell(6, 0), wxDefaultSpan, label, 5);
    TimeStampField = new wxTextCtrl(this, ID_WEBSITE_TIME_STAMP, wxString(), wxDefaultPosition,
                                    wxSize(200, -1), wxTE_READONLY);
    NameAfterLabel(TimeStampField, timeStampLabel);
    grid->Add(TimeStampField, cell(6, 1), wxDefaultSpan, field, 5);

    // The panel does not touch the fields or the clipboard itself: it hands the chosen value back
    // through these two callbacks.
    Earlier = new EarlierVersions(
        this, [this](const wxString& password) { CopyEarlierPassword(password); },
        [this](const EarlierValue& earlier) { RestoreEarlier(earlier); });
    top->Add(Earlier, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    SetHelpPage(Earlier, helppage::EarlierVersions);

    auto* buttons = new wxStdDialogButtonSizer;
    OkButton = new wxButton(this, wxID_OK, _("&OK"));
    buttons->AddButton(OkButton);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    // Realize puts the buttons in the order usual on the platform, so it has to follow the last
    // AddButton.
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // Return in a single-line field accepts, once OK is enabled.
    OkButton->SetDefault();
    OkButton->Disable();

    // Mouse events do not travel to the parent, so this one is bound on the field.
    NameField->Bind(wxEVT_LEAVE_WINDOW, &WebSite::OnWebsiteNameLeave, this);
}

// Data must be complete before this call. The record is read through Data.Database because the
// Database member is set only later, in TransferDataToWindow, which runs while wxDialog::ShowModal
// initialises the dialog. A failed read returns wxID_CANCEL, so to the caller it looks like a
// cancelled edit.
int WebSite::ShowModal()
{
    // Read before showing: a site that cannot be read is not opened for
    // editing, since saving the empty fields would overwrite it.
    if (Data.Mode != WebSiteNewMode) {
        try {
            LoadedSite = Data.Database->ReadSite(Data.SiteName);
        } catch (const wxSQLite3Exception&) {
            ShowMessage(nullptr, _("Update failed. Nothing was changed."));
            return wxID_CANCEL;
        }
    }
    return wxDialog::ShowModal();
}

// The fields are filled with ChangeValue, which sends no text event. With SetValue the handlers
// would run during loading, mark the name as edited and perhaps show messages about a half-filled
// dialog.
bool WebSite::TransferDataToWindow()
{
    Database = Data.Database;
    UrlCharacters = AddressCharacters;

    AvailableIdsList->Clear();
    if (Data.KnownLoginIds != nullptr && !Data.KnownLoginIds->empty()) {
        for (const wxString& id : *Data.KnownLoginIds) {
            AvailableIdsList->Append(id);
        }
    }

    if (Data.Mode != WebSiteNewMode) {
        // Kept for the whole life of the dialog: SaveSite finds the record to update by it, and a
        // copy has to end up with a different name.
        LoadedName = Data.SiteName;
        NameField->ChangeValue(Data.SiteName);
        wxString timeStamp;
        const std::optional<SiteRecord>& site = LoadedSite;
        if (site) {
            LoadedUrl = site->SiteUrl;
            UrlField->ChangeValue(site->SiteUrl);
            LoginIdField->ChangeValue(site->UserId);
            PasswordField->ChangeValue(site->UserPassword);
            // The marker is how the database says "no additional data". It is not shown to the
            // user, and SaveSite writes it again when the text is empty.
            if (site->AdditionalData != Data.EmptyDataMarker) {
                // One stored text feeds two fields: the key goes into its own field and the notes
                // are shown without the key line. StoredAdditionalData joins them again, so both
                // sides have to change together.
                const auto key = OneTimeCodeValue(site->AdditionalData);
                AdditionalDataField->ChangeValue(key ? WithoutOneTimeCodeLine(site->AdditionalData)
                                                     : site->AdditionalData);
                CodeKeyField->ChangeValue(key.value_or(wxString()));
            }
            timeStamp = site->TimeStamp;
            // A copy is another site: the history stays with this one.
            if (!Data.IsCopy) {
                Earlier->SetHistory(site->Earlier);
            }
        }
        TimeStampField->ChangeValue(timeStamp.empty() ? CurrentTimeStamp() : timeStamp);
    } else {
        LoadedName.clear();
    }

    SetTitle(Data.Title);
    if (Data.Font.IsOk()) {
        ApplyFontWithinScreen(this, Data.Font);
    }
    // The box is as wide as its list: without an id yet its caption would be cut.
    const wxWindow* idsBox = AvailableIdsList->GetParent();
    // The 24 pixels leave room around the caption. If the caption is 90 wide and the list wants
    // 70, the list gets max(70, 114) = 114.
    const int captionWidth = idsBox->GetTextExtent(idsBox->GetLabel()).x + 24;
    AvailableIdsList->SetMinSize(
        wxSize(std::max(AvailableIdsList->GetBestSize().x, captionWidth), -1));
    Layout();
    Fit();
    // Places the dialog to the left of the owner with a gap of 25, using the width that Fit has
    // just settled. With OwnerX 900 and a width of 700 the left edge is at 175; with OwnerX 600 it
    // would be at -125 and becomes 0.
    Move(std::max(0, Data.OwnerX - GetSize().GetWidth() - 25), GetPosition().y);
    KeepOnScreen(this);

    // Taken after loading, so that only what the user does from here on counts as a change when
    // Cancel compares.
    ShownTexts = EditableTexts();
    ShowCurrentCode();
    CodeTimer.Start(1000);
    // Delayed by a tenth of a second so that the notice for a copy comes up once the dialog is
    // being shown; a message box opened right here would hold up the initialising.
    CopyNoticeTimer.StartOnce(100);
    return wxDialog::TransferDataToWindow();
}

// Returns the first problem in the order of this list, or an empty text. All five checks run
// before the loop starts. The last one looks at the notes and the key joined, because that is the
// text to be stored.
wxString WebSite::InputProblem() const
{
    for (const wxString& problem : {NameProblem(NameField->GetValue(), LoadedName),
                                    UrlProblem(UrlField->GetValue(), UrlCharacters + LoadedUrl),
                                    StorableProblemMessage(LoginIdField->GetValue()),
                                    StorableProblemMessage(PasswordField->GetValue()),
                                    StorableProblemMessage(StoredAdditionalData())}) {
        if (!problem.empty()) {
            return problem;
        }
    }
    return wxString();
}

// The address, the additional data and the key may stay empty. Handlers call this after a change,
// so it judges all the fields again and does not depend on which one was touched.
void WebSite::UpdateOkButton()
{
    const wxString name = NameField->GetValue();
    if (name.empty() || LoginIdField->IsEmpty() || PasswordField->IsEmpty()) {
        OkButton->Disable();
        return;
    }
    // A refused text stays refused whichever field changes next.
    const bool storable = InputProblem().empty();
    if (!Data.IsCopy) {
        OkButton->Enable(storable);
    } else {
        // A copy is a second record, so it cannot keep the loaded name. The comparison is exact
        // here; differences in letter case alone are left to NameTaken.
        OkButton->Enable(storable && name != LoadedName);
    }
}

bool WebSite::NameTaken(const wxString& name)
{
    // The site being modified may keep its own name, in any case.
    const bool ownName = !Data.IsCopy && !LoadedName.empty();
    // Modifying "Le Monde" and typing "le monde" is therefore no clash. A copy gets no such
    // exception, since the original keeps its name, and for a new site LoadedName is empty. The
    // lookup may throw a database exception, which callers have to catch.
    if (ownName && FoldName(name) == FoldName(LoadedName)) {
        return false;
    }
    return HasSiteNamed(name);
}

bool WebSite::HasSiteNamed(const wxString& name)
{
    // One site per name apart from letter case, as the merge and the import see it.
    return TakenNames().Holds(name);
}

// Uses the caller's set if there is one. Otherwise the names are read from the database on first
// use and kept in OwnNames for later calls. OwnNames is filled only after the whole read has
// succeeded, so a read that throws leaves it empty and the next call tries again.
const SiteNameSet& WebSite::TakenNames()
{
    if (Data.TakenNames != nullptr) {
        return *Data.TakenNames;
    }
    if (!OwnNames) {
        std::vector<wxString> names;
        for (auto& site : Database->SitesForComparison()) {
            names.push_back(std::move(site.first));
        }
        OwnNames.emplace(names);
    }
    return *OwnNames;
}

// Compares exactly, including letter case. Without a list no id counts as known, and SaveSite then
// looks in the table before adding it.
bool WebSite::KnowsLoginId(const wxString& id) const
{
    return Data.KnownLoginIds != nullptr &&
           std::find(Data.KnownLoginIds->begin(), Data.KnownLoginIds->end(), id) !=
               Data.KnownLoginIds->end();
}

void WebSite::OnWebsiteNameText(wxCommandEvent& WXUNUSED(event))
{
    NameEdited = true;
    const wxString name = NameField->GetValue();
    if (const wxString problem = NameProblem(name, LoadedName); !problem.empty()) {
        ShowMessage(nullptr, problem);
        OkButton->Disable();
        return;
    }
    // Turns "le Monde" into "Le Monde" while typing. ChangeValue sends no text event, so this
    // handler does not call itself.
    NameField->ChangeValue(CapitalizeFirst(name));
    NameField->SetInsertionPointEnd();
    Refresh();
    UpdateOkButton();
}

// The search for a clashing name waits until the mouse leaves the field, so half-typed names are
// not reported as taken.
void WebSite::OnWebsiteNameLeave(wxMouseEvent& event)
{
    // Skip lets the control handle the event too, which its own mouse tracking may need.
    event.Skip();
    const wxString name = NameField->GetValue();
    if (!NameEdited || name.empty()) {
        OkButton->Disable();
        return;
    }
    bool taken = false;
    try {
        taken = NameTaken(name);
    } catch (const wxSQLite3Exception&) {
        ShowMessage(nullptr, _("Update failed. Nothing was changed."));
        OkButton->Disable();
        return;
    }
    if (taken) {
        ShowMessage(nullptr, NameInUseMessage(name));
        OkButton->Disable();
        return;
    }
    UpdateOkButton();
}

void WebSite::OnUrlText(wxCommandEvent& WXUNUSED(event))
{
    const wxString url = UrlField->GetValue();
    if (url.empty()) {
        TestUrlLink->Hide();
    }
    if (const wxString problem = UrlProblem(url, UrlCharacters + LoadedUrl); !problem.empty()) {
        ShowMessage(nullptr, problem);
        Refresh();
        OkButton->Disable();
        return;
    }
    // The link gets the address only after it has passed the check, so OnTestUrlClick opens one
    // made of accepted characters.
    if (!url.empty()) {
        TestUrlLink->SetURL(url);
        TestUrlLink->Show();
    }
    UpdateOkButton();
}

void WebSite::OnTestUrlClick(wxHyperlinkEvent& event)
{
    OpenInBrowser(this, event.GetURL());
}

// Serves both the login id and the additional data; the id in the event tells which text to check.
// No return is needed after the message, because UpdateOkButton finds the same problem and
// disables OK.
void WebSite::OnLoginIdText(wxCommandEvent& event)
{
    const auto* field =
        event.GetId() == ID_WEBSITE_ADDITIONAL_DATA ? AdditionalDataField : LoginIdField;
    if (const wxString problem = StorableProblemMessage(field->GetValue()); !problem.empty()) {
        ShowMessage(nullptr, problem);
    }
    UpdateOkButton();
}

void WebSite::OnAvailableIdSelected(wxCommandEvent& WXUNUSED(event))
{
    const int line = AvailableIdsList->GetSelection();
    if (line == wxNOT_FOUND) {
        return;
    }
    LoginIdField->Clear();
    // SetValue sends a text event, so the chosen id goes through OnLoginIdText just like a typed
    // one.
    LoginIdField->SetValue(AvailableIdsList->GetString(line));
}

void WebSite::OnPasswordText(wxCommandEvent& WXUNUSED(event))
{
    const wxString password = PasswordField->GetValue();
    // Counts characters, not bytes, and is written before the check so that it is right for a
    // refused password too.
    PasswordCountField->ChangeValue(wxString::Format("%d", static_cast<int>(password.length())));
    if (const wxString problem = StorableProblemMessage(password); !problem.empty()) {
        ShowMessage(nullptr, problem);
    }
    UpdateOkButton();
}

void WebSite::OnGenerateClick(wxCommandEvent& WXUNUSED(event))
{
    const std::size_t length = Length20Radio->GetValue() ? ShortPasswordLength : LongPasswordLength;
    std::string password;
    try {
        password = GeneratePassword(length);
    } catch (const std::exception&) {
        // No random source: better no password than a guessable one.
        ShowMessage(nullptr, _("Update failed. Nothing was changed."));
        return;
    }
    // SetValue makes OnPasswordText run, which updates the counter and the OK button. After a
    // failure above, the password already in the field is left alone.
    PasswordField->SetValue(wxString::FromAscii(password.c_str()));
}

// Puts the old value into its field with SetValue, so it is checked like typed text. Nothing is
// stored until OK, and Cancel still asks before dropping it.
void WebSite::RestoreEarlier(const EarlierValue& earlier)
{
    switch (earlier.Field) {
        case SiteField::Name:
            NameField->SetValue(earlier.Value);
            break;
        case SiteField::Url:
            UrlField->SetValue(earlier.Value);
            break;
        case SiteField::UserId:
            LoginIdField->SetValue(earlier.Value);
            break;
        case SiteField::Password:
            PasswordField->SetValue(earlier.Value);
            break;
        // Both fields are always set. An earlier version without a key clears the present key, and
        // the marker for "no data" clears both; otherwise the result would mix two versions.
        case SiteField::AdditionalData: {
            const bool empty = earlier.Value == Data.EmptyDataMarker;
            const auto key = empty ? std::nullopt : OneTimeCodeValue(earlier.Value);
            AdditionalDataField->SetValue(
                empty ? wxString() : (key ? WithoutOneTimeCodeLine(earlier.Value) : earlier.Value));
            CodeKeyField->SetValue(key.value_or(wxString()));
            break;
        }
    }
    UpdateOkButton();
}

void WebSite::CopyEarlierPassword(const wxString& password)
{
    // The caller's own way of copying comes first if it gave one; the plain clipboard is the
    // fallback.
    if (Data.CopyPassword) {
        Data.CopyPassword(password);
        return;
    }
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, so it must not be deleted here.
        wxTheClipboard->SetData(new wxTextDataObject(password));
        wxTheClipboard->Close();
    }
}

void WebSite::OnCopyNoticeTimer(wxTimerEvent& WXUNUSED(event))
{
    if (Data.IsCopy) {
        ShowMessage(nullptr, _("To record the modified version, 'Website name' must be changed."));
    }
}

// Each check returns with the dialog still open and nothing written. The shared lists change only
// after SaveSite has succeeded, so a failed save leaves them in step with the database.
void WebSite::OnOkClick(wxCommandEvent& WXUNUSED(event))
{
    const wxString name = NameField->GetValue();
    bool exists = false;
    try {
        // A loaded site has a name in LoadedName, so && skips the lookup for it; this test is
        // meant for new sites.
        exists = LoadedName.empty() && HasSiteNamed(name);
    } catch (const wxSQLite3Exception&) {
        ShowMessage(nullptr, _("Update failed. Nothing was changed."));
        return;
    }
    if (exists) {
        ShowMessage(nullptr,
                    _("A website with this name exists already. Please give a different name."));
        return;
    }
    if (Data.IsCopy && name == LoadedName) {
        ShowMessage(nullptr, _("Website name should not remain the same. Please correct."));
        return;
    }
    // The key is judged here because UpdateOkButton does not ask whether it can be read, only
    // whether it can be stored. An empty key is fine.
    if (!CodeKeyField->IsEmpty()) {
        const KeyProblem problem = ReadOneTimeCodeKey(CodeKeyField->GetValue()).Problem;
        if (problem != KeyProblem::None) {
            ShowMessage(nullptr, KeyProblemMessage(problem));
            CodeKeyField->SetFocus();
            return;
        }
    }
    const wxString loginId = LoginIdField->GetValue();
    // An id already on the list needs no new place, so it is accepted even when the list is full.
    const bool newLoginId = !KnowsLoginId(loginId);
    // One more would make the data file unwritable at the next save.
    if (newLoginId && Data.KnownLoginIds != nullptr && Data.KnownLoginIds->size() >= MaxLoginIds) {
        ShowMessage(nullptr, _("No more login ids can be stored."));
        return;
    }
    if (!SaveSite(loginId, newLoginId)) {
        return;
    }
    // Tells the caller under which name the site is now stored.
    Data.SiteName = name;
    if (Data.TakenNames != nullptr) {
        // Only a modified site gives up its old name; after a copy the original still holds it.
        // Remove comes before Add because names count as equal apart from letter case: when "le
        // monde" becomes "Le Monde", the reverse order would take the new name out again.
        if (Data.Mode != WebSiteNewMode && !Data.IsCopy) {
            Data.TakenNames->Remove(LoadedName);
        }
        Data.TakenNames->Add(name);
    }
    if (newLoginId && Data.KnownLoginIds != nullptr) {
        Data.KnownLoginIds->push_back(loginId);
    }
    EndModal(wxID_OK);
}

// The snapshot and the later comparison both come from here, so the order of the fields matches.
// The current code must stay out: it changes by itself every second and would make an untouched
// site look edited.
std::vector<wxString> WebSite::EditableTexts() const
{
    return {NameField->GetValue(),           UrlField->GetValue(),
            LoginIdField->GetValue(),        PasswordField->GetValue(),
            AdditionalDataField->GetValue(), CodeKeyField->GetValue()};
}

void WebSite::OnCancelClick(wxCommandEvent& WXUNUSED(event))
{
    // Compares texts rather than noting that something was typed, so a change undone by hand
    // closes without a question. "Keep editing" is the default button, and any answer but Discard
    // returns to the dialog.
    if (EditableTexts() != ShownTexts) {
        wxMessageDialog question(this, _("Discard the changes made to this site?"), "Message",
                                 wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION | wxCENTRE);
        question.SetYesNoLabels(_("&Discard"), _("&Keep editing"));
        if (question.ShowModal() != wxID_YES) {
            return;
        }
    }
    EndModal(wxID_CANCEL);
}

// Writes the login id and the site in one transaction, so that they are stored together. The
// transaction object lives inside the try block and is therefore gone before any message box opens
// and waits for the user.
bool WebSite::SaveSite(const wxString& loginId, bool newLoginId)
{
    SiteRecord site;
    site.WebSite = NameField->GetValue();
    site.SiteUrl = UrlField->GetValue();
    site.UserId = loginId;
    site.UserPassword = PasswordField->GetValue();
    site.TimeStamp = CurrentTimeStamp();
    const wxString additionalData = StoredAdditionalData();
    site.AdditionalData = additionalData.empty() ? Data.EmptyDataMarker : additionalData;

    bool missing = false;
    try {
        Transaction transaction(*Database);
        if (newLoginId) {
            // The table may hold an id the list lost track of.
            const auto stored = Database->LoginIds();
            if (std::find(stored.begin(), stored.end(), loginId) == stored.end()) {
                Database->AddLoginId(loginId);
            }
        }
        // A copy is inserted like a new site; only a real modification looks up LoadedName and
        // replaces that record, under the new name if it was changed.
        if (Data.Mode == WebSiteNewMode || Data.IsCopy) {
            Database->InsertNewSite(site);
        } else if (!Database->ReadSite(LoadedName)) {
            // An update of no row would pass for a save.
            missing = true;
        } else {
            Database->ModifyAndRenameSite(LoadedName, site);
        }
        // If the site has vanished from the database since it was opened, Commit is left out, and
        // a login id added above is not committed either.
        if (!missing) {
            transaction.Commit();
        }
    } catch (const wxSQLite3Exception& failure) {
        // A constraint failure is reported as a name already in use, so the user knows which field
        // to change; other errors get the general message.
        ShowMessage(nullptr, failure.GetErrorCode() == SQLITE_CONSTRAINT
                                 ? NameInUseMessage(site.WebSite)
                                 : _("Update failed. Nothing was changed."));
        return false;
    }
    if (missing) {
        ShowMessage(nullptr, _("Update failed. Nothing was changed."));
        return false;
    }
    return true;
}

// The reverse of the split done when loading. Blanks around the key are dropped, so " ABC " is
// stored as "ABC". Without a key the notes are returned exactly as typed.
wxString WebSite::StoredAdditionalData() const
{
    wxString key = CodeKeyField->GetValue();
    key.Trim(true).Trim(false);
    const wxString notes = AdditionalDataField->GetValue();
    if (key.empty()) {
        return notes;
    }
    // One key per site: a key line typed into the notes gives way to the field.
    return WithOneTimeCodeLine(WithoutOneTimeCodeLine(notes), key);
}

void WebSite::ShowCurrentCode()
{
    if (CodeKeyField->IsEmpty()) {
        CurrentCodeField->ChangeValue(wxString());
        return;
    }
    // The key is read anew on each call, so the display follows the field without any state of its
    // own. A valid key shows something like "123456 (12 s)"; if no code results, the field says so
    // and its tooltip gives the reason.
    const KeyReading reading = ReadOneTimeCodeKey(CodeKeyField->GetValue());
    const auto code = reading.Key ? CodeAt(*reading.Key, std::time(nullptr)) : std::nullopt;
    CurrentCodeField->ChangeValue(
        code ? wxString::Format("%s (%d s)", code->Code, code->SecondsLeft) : _("not valid"));
    CurrentCodeField->SetToolTip(code ? _("Current one-time code")
                                      : KeyProblemMessage(reading.Problem));
}

void WebSite::OnCodeKeyText(wxCommandEvent& WXUNUSED(event))
{
    ShowCurrentCode();
    // The key is stored as part of the additional data, so a change here can alter whether the
    // whole can be saved.
    UpdateOkButton();
}

void WebSite::OnCodeTimer(wxTimerEvent& WXUNUSED(event))
{
    // Runs each second, because the code and its remaining time change without any input.
    ShowCurrentCode();
}
