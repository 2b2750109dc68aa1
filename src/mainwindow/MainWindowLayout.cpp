// The main window's controls, sizers and event table, and the operations that
// move or reshape it.
#include "Clavorium.h"

#include "SiteListView.h"
#include "UiHelpers.h"

#include <wx/accel.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/gbsizer.h>
#include <wx/hyperlink.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "minus.xpm"
#include "plus.xpm"

#include <algorithm>
#include <iterator>
#include <utility>

wxBEGIN_EVENT_TABLE(Clavorium, wxFrame)
    EVT_CLOSE(Clavorium::OnCloseWindow)
    EVT_ICONIZE(Clavorium::OnIconize)
    EVT_SIZE(Clavorium::OnSize)
    EVT_BUTTON(ID_LETTERS, Clavorium::OnLettersClick)
    EVT_DATAVIEW_SELECTION_CHANGED(ID_SITE_LIST, Clavorium::OnSiteSelected)
    EVT_TEXT(ID_FIND_FIELD, Clavorium::OnFindText)
    EVT_TEXT_ENTER(ID_FIND_FIELD, Clavorium::OnFindEnter)
    EVT_MENU(ID_FIND_FIELD, Clavorium::OnFindShortcut)
    EVT_BUTTON(ID_SETTINGS, Clavorium::OnSettings)
    EVT_BUTTON(ID_SYNC, Clavorium::OnSync)
    EVT_BUTTON(ID_HELP, Clavorium::OnHelp)
    EVT_MENU(ID_HELP, Clavorium::OnHelp)  // F1
    EVT_CHECKBOX(ID_AUTO_CONNECT, Clavorium::OnAutoConnectClick)
    EVT_HYPERLINK(ID_CONNECT_LINK, Clavorium::OnConnectLinkClick)
    EVT_BUTTON(ID_COPY_PASSWORD, Clavorium::OnCopyPasswordClick)
    EVT_BUTTON(ID_TYPE, Clavorium::OnTypeClick)
    EVT_MENU(ID_TYPE, Clavorium::OnTypeClick)
    EVT_TIMER(ID_TYPE_TIMER, Clavorium::OnTypeTimer)
    EVT_TIMER(ID_FOCUS_TIMER, Clavorium::OnFocusTimer)
    EVT_BUTTON(ID_COPY_CODE, Clavorium::OnCopyCodeClick)
    EVT_BUTTON(ID_CHECK_PASSWORDS, Clavorium::OnCheckPasswordsClick)
    EVT_BUTTON(ID_IMPORT, Clavorium::OnImportClick)
    EVT_BUTTON(ID_SHOW_REMOVED_SITES, Clavorium::OnRemovedSitesClick)
    EVT_TIMER(ID_CODE_TIMER, Clavorium::OnCodeTimer)
    EVT_CHECKBOX(ID_KEEP_OPEN, Clavorium::OnKeepOpenClick)
    EVT_BUTTON(ID_FULL_DISPLAY, Clavorium::OnFullDisplayClick)
    EVT_BUTTON(ID_QUIT, Clavorium::OnQuitClick)
    EVT_BUTTON(ID_FONT_SMALLER, Clavorium::OnFontSmallerClick)
    EVT_BUTTON(ID_FONT_LARGER, Clavorium::OnFontLargerClick)
    EVT_BUTTON(ID_ADD, Clavorium::OnAddSiteClick)
    EVT_BUTTON(ID_MODIFY, Clavorium::OnModifySiteClick)
    EVT_BUTTON(ID_MODIFY_COPY, Clavorium::OnModifyCopyClick)
    EVT_BUTTON(ID_REMOVE, Clavorium::OnRemoveSiteClick)
    EVT_BUTTON(ID_LOGIN_IDS, Clavorium::OnLoginIdsClick)
    EVT_TIMER(ID_ERASE_TIMER, Clavorium::OnEraseTimer)
    EVT_TIMER(ID_SHUTDOWN_TIMER, Clavorium::OnShutdownTimer)
    EVT_TIMER(ID_STARTUP_TIMER, Clavorium::OnStartupTimer)
    EVT_TIMER(ID_UPDATE_TIMER, Clavorium::OnUpdateTimer)
    EVT_BUTTON(ID_PRINT, Clavorium::OnPrint)
    EVT_BUTTON(ID_MOBILE, Clavorium::OnCreateMobileVersion)
wxEND_EVENT_TABLE()

namespace {
wxFont Tahoma(int points, wxFontWeight weight = wxFONTWEIGHT_NORMAL)
{
    return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, weight, false, "Tahoma");
}

// 24 x 24 at least; larger where the theme's padding would hide the picture.
wxBitmapButton* PictureButton(wxWindow* parent, int id, const wxBitmap& picture)
{
    auto* button =
        new wxBitmapButton(parent, id, picture, wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW);
    const wxSize best = button->GetBestSize();
    button->SetMinSize(wxSize(std::max(24, best.x), std::max(24, best.y)));
    return button;
}

wxTextCtrl* ReadOnlyField(wxWindow* parent, int id, int width, long extraStyle = wxTE_READONLY)
{
    return new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxSize(width, -1),
                          wxTE_CENTRE | extraStyle);
}

}  // namespace

wxBitmap Clavorium::GetBitmapResource(const wxString& name)
{
    if (name == "minus.xpm") {
        return wxBitmap(minus_xpm);
    }
    if (name == "plus.xpm") {
        return wxBitmap(plus_xpm);
    }
    return wxNullBitmap;
}

void Clavorium::CreateControls()
{
    TopSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(TopSizer);

    auto* mainGrid = new wxGridBagSizer(0, 0);
    mainGrid->SetEmptyCellSize(wxSize(20, 20));
    TopSizer->Add(mainGrid, 0, wxALIGN_CENTER_HORIZONTAL, 0);

    // The find field and "ABC" share the row above the list.
    auto* findRow = new wxBoxSizer(wxHORIZONTAL);
    mainGrid->Add(findRow, wxGBPosition(0, 0), wxDefaultSpan, wxEXPAND | wxTOP | wxLEFT | wxRIGHT,
                  2);
    LettersButton = new wxButton(this, ID_LETTERS, _("A&BC"));
    LettersButton->SetToolTip(_("Go to the sites starting with a letter"));
    LettersButton->Hide();

    LocalLabel = new wxStaticText(this, wxID_STATIC, _("Local"));
    LocalLabel->Hide();
    mainGrid->Add(LocalLabel, wxGBPosition(1, 0), wxDefaultSpan, wxALIGN_CENTER_HORIZONTAL | wxALL,
                  5);

    ReferenceLabel = new wxStaticText(this, wxID_STATIC, _("Reference"));
    ReferenceLabel->Hide();
    mainGrid->Add(ReferenceLabel, wxGBPosition(1, 1), wxDefaultSpan,
                  wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    SiteList = new SiteListView(this, ID_SITE_LIST, wxSize(-1, 350));
    SiteList->SetFont(Tahoma(10));
    SetAccessibleName(SiteList, _("Sites"));
    // The window fits itself to a selected site's steps a moment later: the
    // selected line must stay in view.
    SiteList->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        const int line = SiteList->GetSelection();
        if (line != wxNOT_FOUND) {
            CallAfter([this, line] {
                if (SiteList->GetSelection() == line) {
                    SiteList->ScrollToLine(line);
                }
            });
        }
    });
    mainGrid->Add(SiteList, wxGBPosition(2, 0), wxGBSpan(4, 1), wxEXPAND | wxALL, 5);

    // Made after the list: the list keeps the focus the window gives first.
    FindField = new wxTextCtrl(this, ID_FIND_FIELD, wxEmptyString, wxDefaultPosition,
                               wxSize(120, -1), wxTE_PROCESS_ENTER);
    FindField->SetHint(_("Find"));
    FindField->SetToolTip(_("Find a site by its name, address or login id (Ctrl+F)"));
    SetAccessibleName(FindField, _("Find a site"));
    FindField->Bind(wxEVT_KEY_DOWN, &Clavorium::OnFindKey, this);
    FindField->Bind(wxEVT_LEFT_DOWN, &Clavorium::OnFindClick, this);
    findRow->Add(FindField, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 3);
    findRow->Add(LettersButton, 0, wxALIGN_CENTER_VERTICAL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 0);
    wxAcceleratorEntry keys[] = {{wxACCEL_CTRL, 'F', ID_FIND_FIELD},
                                 {wxACCEL_CTRL, 'T', ID_TYPE},
                                 {wxACCEL_NORMAL, WXK_F1, ID_HELP}};
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(keys)), keys));

    ReferenceList = new wxListBox(this, ID_REFERENCE_LIST, wxDefaultPosition, wxSize(-1, 350), 0,
                                  nullptr, wxLB_SINGLE);
    ReferenceList->Hide();
    mainGrid->Add(ReferenceList, wxGBPosition(2, 1), wxGBSpan(4, 1), wxEXPAND | wxALL, 5);

    // The synchronisation's two folders, each under its caption; shown and
    // hidden with their group.
    LocalInfoField = ReadOnlyField(this, ID_LOCAL_INFO, -1);
    ReferenceInfoField = ReadOnlyField(this, ID_REFERENCE_INFO, -1);
    int column = 0;
    for (const auto& [field, caption] :
         {std::make_pair(LocalInfoField, _("Local data folder")),
          std::make_pair(ReferenceInfoField, _("Reference data folder"))}) {
        auto* group = new wxBoxSizer(wxVERTICAL);
        group->Add(new wxStaticText(this, wxID_STATIC, caption), 0, wxALIGN_CENTER_HORIZONTAL);
        group->Add(field, 0, wxEXPAND | wxTOP, 2);
        group->ShowItems(false);
        mainGrid->Add(group, wxGBPosition(6, column++), wxDefaultSpan, wxALIGN_CENTER, 0);
    }

    auto* commandGrid = new wxGridBagSizer(0, 0);
    commandGrid->SetEmptyCellSize(wxSize(10, 20));
    CommandGrid = commandGrid;
    mainGrid->Add(commandGrid, wxGBPosition(0, 2), wxGBSpan(3, 1),
                  wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    HelpButton = new wxButton(this, ID_HELP, _("&Help"), wxDefaultPosition, wxSize(150, -1));
    HelpButton->SetFont(Tahoma(10));
    commandGrid->Add(HelpButton, wxGBPosition(0, 0), wxDefaultSpan, wxALIGN_CENTER | wxALL, 5);
    SettingsButton =
        new wxButton(this, ID_SETTINGS, _("&Settings"), wxDefaultPosition, wxSize(150, -1));
    SettingsButton->SetFont(Tahoma(10));
    commandGrid->Add(SettingsButton, wxGBPosition(0, 1), wxDefaultSpan, wxALIGN_CENTER | wxALL, 5);
    PrintButton = new wxButton(this, ID_PRINT, _("&Print"), wxDefaultPosition, wxSize(150, -1));
    commandGrid->Add(PrintButton, wxGBPosition(1, 0), wxDefaultSpan, wxALIGN_CENTER | wxALL, 5);
    SyncButton = new wxButton(this, ID_SYNC, _("S&ync"), wxDefaultPosition, wxSize(150, -1));
    commandGrid->Add(SyncButton, wxGBPosition(1, 1), wxDefaultSpan, wxALIGN_CENTER | wxALL, 5);
    MobileButton = new wxButton(this, ID_MOBILE, _("Create a &mobile version"));
    commandGrid->Add(MobileButton, wxGBPosition(2, 0), wxDefaultSpan, wxALIGN_CENTER | wxALL, 5);
    // Beside an occasional command, so the window grows by no row.
    CheckPasswordsButton = new wxButton(this, ID_CHECK_PASSWORDS, _("Check pass&words"));
    commandGrid->Add(CheckPasswordsButton, wxGBPosition(2, 1), wxDefaultSpan,
                     wxALIGN_CENTER | wxALL, 5);
    ImportButton =
        new wxButton(this, ID_IMPORT, _("&Import..."), wxDefaultPosition, wxSize(150, -1));
    SetAccessibleName(ImportButton, _("Import from another password manager"));
    commandGrid->Add(ImportButton, wxGBPosition(3, 0), wxDefaultSpan, wxALIGN_CENTER | wxALL, 5);
    RemovedSitesButton = new wxButton(this, ID_SHOW_REMOVED_SITES, _("Remo&ved sites..."));
    // As wide as its column, wider when its label needs it (in French).
    SetAccessibleName(RemovedSitesButton, _("Removed sites, to restore one"));
    commandGrid->Add(RemovedSitesButton, wxGBPosition(3, 1), wxDefaultSpan, wxEXPAND | wxALL, 5);

    LoginIdGroup = new wxBoxSizer(wxVERTICAL);
    mainGrid->Add(LoginIdGroup, wxGBPosition(3, 2), wxDefaultSpan, wxALIGN_CENTER | wxALL, 5);
    auto* loginIdRow = new wxBoxSizer(wxHORIZONTAL);
    LoginIdGroup->Add(loginIdRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    LoginIdLabel = new wxStaticText(this, wxID_STATIC, _("Lo&gin Id"), wxDefaultPosition,
                                    wxDefaultSize, wxALIGN_CENTRE);
    loginIdRow->Add(LoginIdLabel, 0, wxALL, 5);
    LoginIdField = ReadOnlyField(this, ID_LOGIN_ID_FIELD, 250);
    LoginIdField->SetFont(Tahoma(10, wxFONTWEIGHT_BOLD));
    LoginIdField->SetForegroundColour(*wxWHITE);
    LoginIdField->SetBackgroundColour(wxColour(192, 192, 255));
    NameAfterLabel(LoginIdField, LoginIdLabel);
    loginIdRow->Add(LoginIdField, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    AutoConnectCheck = new wxCheckBox(this, ID_AUTO_CONNECT, _("Co&nnect upon selection of site"));
    GrowWithItsLabel(AutoConnectCheck);
    LoginIdGroup->Add(AutoConnectCheck, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    ActionsBox = new wxStaticBox(this, wxID_ANY, _("Actions"));
    auto* actions = new wxStaticBoxSizer(ActionsBox, wxVERTICAL);
    ActionsGroup = actions;
    mainGrid->Add(actions, wxGBPosition(4, 2), wxDefaultSpan, wxALIGN_CENTER, 0);

    ActionsPanel = new wxPanel(ActionsBox, ID_ACTIONS_PANEL, wxDefaultPosition, wxDefaultSize,
                               wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    ActionsPanel->SetBackgroundColour(wxColour(254, 222, 245));
    actions->Add(ActionsPanel, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* steps = new wxBoxSizer(wxVERTICAL);
    ActionsPanel->SetSizer(steps);
    ConnectLink =
        new wxHyperlinkCtrl(ActionsPanel, ID_CONNECT_LINK, _("1. Connect to website"),
                            wxEmptyString, wxDefaultPosition, wxDefaultSize, wxHL_DEFAULT_STYLE);
    ConnectLink->SetFont(wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    steps->Add(ConnectLink, 0, wxLEFT | wxTOP | wxBOTTOM, 5);
    PasteLoginIdLabel =
        new wxStaticText(ActionsPanel, wxID_STATIC, _("2. Paste Login Id in website form"));
    steps->Add(PasteLoginIdLabel, 0, wxLEFT | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 5);
    CopyPasswordButton =
        new wxButton(ActionsPanel, ID_COPY_PASSWORD, _("3. &Click here then Paste password"),
                     wxDefaultPosition, wxDefaultSize, wxBU_LEFT);
    CopyPasswordButton->SetFont(Tahoma(10));
    CopyPasswordButton->SetForegroundColour(*wxBLACK);
    CopyPasswordButton->SetBackgroundColour(wxColour(202, 255, 149));
    // "Type" beside it: the same hand-over without the clipboard.
    auto* passwordRow = new wxBoxSizer(wxHORIZONTAL);
    steps->Add(passwordRow, 0, wxBOTTOM | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 5);
    passwordRow->Add(CopyPasswordButton, 0,
                     wxALIGN_CENTER_VERTICAL | wxRESERVE_SPACE_EVEN_IF_HIDDEN);
    TypeButton = new wxButton(ActionsPanel, ID_TYPE, _("Typ&e"));
    TypeButton->SetFont(Tahoma(10));
    TypeButton->SetToolTip(
        _("Type the login id and the password into the window you came from (Ctrl+T)"));
    SetAccessibleName(TypeButton, _("Type the login id and the password"));
    passwordRow->Add(TypeButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    // Only for a site with a one-time code: without one the window stays as it was.
    CodeRow = new wxBoxSizer(wxHORIZONTAL);
    steps->Add(CodeRow, 0, wxBOTTOM, 5);
    CopyCodeButton = new wxButton(ActionsPanel, ID_COPY_CODE, _("4. Copy one-&time code"),
                                  wxDefaultPosition, wxDefaultSize, wxBU_LEFT);
    CopyCodeButton->SetFont(Tahoma(10));
    CopyCodeButton->SetForegroundColour(*wxBLACK);
    CopyCodeButton->SetBackgroundColour(wxColour(202, 255, 149));
    CodeRow->Add(CopyCodeButton, 0, wxALIGN_CENTER_VERTICAL);
    CodeSecondsField = ReadOnlyField(ActionsPanel, ID_CODE_SECONDS, 40);
    CodeSecondsField->SetFont(Tahoma(10));
    SetAccessibleName(CodeSecondsField, _("Seconds the one-time code has left"));
    CodeSecondsField->SetToolTip(_("Seconds the one-time code has left"));
    CodeRow->Add(CodeSecondsField, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    steps->Show(CodeRow, false, true);

    auto* countColumn = new wxBoxSizer(wxVERTICAL);
    actions->Add(countColumn, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* countRow = new wxBoxSizer(wxHORIZONTAL);
    countColumn->Add(countRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    EraseCountField = ReadOnlyField(ActionsBox, ID_ERASE_COUNT, 60);
    EraseCountField->SetFont(Tahoma(10));
    EraseCountField->SetForegroundColour(*wxBLACK);
    EraseCountField->SetBackgroundColour(wxColour(202, 255, 149));
    SetAccessibleName(EraseCountField, _("Seconds before the password is erased"));
    countRow->Add(EraseCountField, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxLEFT | wxRIGHT, 5);
    KeepOpenCheck = new wxCheckBox(ActionsBox, ID_KEEP_OPEN, _("&Keep open"));
    KeepOpenCheck->SetFont(Tahoma(8, wxFONTWEIGHT_BOLD));
    GrowWithItsLabel(KeepOpenCheck);
    countRow->Add(KeepOpenCheck, 0, wxALIGN_CENTER_VERTICAL | wxBOTTOM | wxLEFT | wxRIGHT, 2);
    ShutdownCountField = ReadOnlyField(ActionsBox, ID_SHUTDOWN_COUNT, 60, 0);
    ShutdownCountField->SetFont(Tahoma(10));
    ShutdownCountField->SetForegroundColour(*wxBLACK);
    ShutdownCountField->SetBackgroundColour(wxColour(255, 0, 0));
    SetAccessibleName(ShutdownCountField, _("Seconds before Clavorium closes"));
    countRow->Add(ShutdownCountField, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxLEFT | wxRIGHT, 5);

    auto* closeRow = new wxBoxSizer(wxHORIZONTAL);
    actions->Add(closeRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    FullDisplayButton = new wxButton(ActionsBox, ID_FULL_DISPLAY, _("&Full display"));
    FullDisplayButton->SetFont(Tahoma(10));
    FullDisplayButton->Hide();
    closeRow->Add(FullDisplayButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    QuitButton = new wxButton(ActionsBox, ID_QUIT, _("&Quit"));
    QuitButton->SetFont(Tahoma(10));
    closeRow->Add(QuitButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    FontSizeRow = new wxBoxSizer(wxHORIZONTAL);
    mainGrid->Add(FontSizeRow, wxGBPosition(6, 2), wxDefaultSpan, wxALIGN_CENTER, 0);
    FontSmallerButton = PictureButton(this, ID_FONT_SMALLER, GetBitmapResource("minus.xpm"));
    SetAccessibleName(FontSmallerButton, _("Smaller font"));
    FontSmallerButton->SetToolTip(_("Smaller font"));
    FontSizeRow->Add(FontSmallerButton, 0, wxALIGN_CENTER_VERTICAL | wxBOTTOM | wxLEFT | wxRIGHT,
                     2);
    FontSizeLabel = new wxStaticText(this, wxID_STATIC, _("Font size"));
    FontSizeRow->Add(FontSizeLabel, 0, wxALIGN_CENTER_VERTICAL | wxBOTTOM | wxLEFT | wxRIGHT, 2);
    FontLargerButton = PictureButton(this, ID_FONT_LARGER, GetBitmapResource("plus.xpm"));
    SetAccessibleName(FontLargerButton, _("Larger font"));
    FontLargerButton->SetToolTip(_("Larger font"));
    FontSizeRow->Add(FontLargerButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 2);

    mainGrid->AddGrowableRow(1, 0);
    mainGrid->AddGrowableCol(1, 0);

    SiteButtonRow = new wxBoxSizer(wxHORIZONTAL);
    TopSizer->Add(SiteButtonRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    AddButton = new wxButton(this, ID_ADD, _("&Add"));
    AddButton->SetFont(Tahoma(10));
    ModifyButton = new wxButton(this, ID_MODIFY, _("M&odify"));
    ModifyButton->SetFont(Tahoma(10));
    ModifyButton->Disable();
    ModifyCopyButton = new wxButton(this, ID_MODIFY_COPY, _("Mo&dify a copy"));
    ModifyCopyButton->Disable();
    RemoveButton = new wxButton(this, ID_REMOVE, _("&Remove"));
    RemoveButton->SetFont(Tahoma(10));
    RemoveButton->Disable();
    LoginIdsButton = new wxButton(this, ID_LOGIN_IDS, _("&Login ids"));
    for (wxWindow* button :
         {static_cast<wxWindow*>(AddButton), static_cast<wxWindow*>(ModifyButton),
          static_cast<wxWindow*>(ModifyCopyButton), static_cast<wxWindow*>(RemoveButton),
          static_cast<wxWindow*>(LoginIdsButton)}) {
        SiteButtonRow->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }

    CopyPasswordButton->Bind(wxEVT_RIGHT_UP, &Clavorium::OnShowPasswordRightClick, this);
    CopyPasswordButton->Bind(wxEVT_KEY_DOWN, &Clavorium::OnShowPasswordKey, this);

    TopSizer->Fit(this);
    Layout();
}

void Clavorium::SetFullDisplay(bool full)
{
    for (wxSizer* group : {CommandGrid, FontSizeRow, SiteButtonRow}) {
        TopSizer->Show(group, full, true);
    }
    HideWhatACopyLacks();
    TopSizer->Show(SiteList, full, true);
    TopSizer->Show(FindField, full, true);
    TopSizer->Show(LettersButton, full, true);
    FullDisplayButton->Show(!full);
    TopSizer->Fit(this);
    Layout();
}

// Showing the command grid shows all its buttons; a portable copy makes no
// copy of itself.
void Clavorium::HideWhatACopyLacks()
{
    if (Run.PortableCopy()) {
        MobileButton->Hide();
    }
}

void Clavorium::MoveToAnchor()
{
    const wxSize size = GetSize();
    Move(WorkAreaWidth - size.x, WorkAreaHeight - size.y);
}

// GTK gives controls their natural size only once the window is mapped, which
// can grow the frame after it was placed: keep it on its anchor.
void Clavorium::OnSize(wxSizeEvent& event)
{
    if (WorkAreaWidth > 0) {
        MoveToAnchor();
        // A row shown later, a one-time code's, can outgrow the screen too.
        if (!FontFitQueued) {
            FontFitQueued = true;
            CallAfter([this] {
                FontFitQueued = false;
                FitFontToScreen();
                MoveToAnchor();
            });
        }
    }
    event.Skip();
}

void Clavorium::ComputeVisibleLines()
{
    const int lineHeight = GetTextExtent("ABC").y;
    VisibleLines = lineHeight > 0 ? SiteList->GetSize().y / lineHeight : 0;
}
