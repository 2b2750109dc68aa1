// The main window's controls, sizers and event table, and the operations that
// move or reshape it.
#include "Clavorium.h"

#include "MainWindowPanels.h"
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

namespace {

// The room of a cell of the main grid that nothing fills.
const wxSize MainGridEmptyCell(20, 20);

}  // namespace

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

wxBitmap Clavorium::GetBitmapResource(const wxString& name)
{
    // Names are compared exactly, and one that is not listed gives wxNullBitmap, so a new picture
    // needs both its include and a branch here.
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
    mainGrid->SetEmptyCellSize(MainGridEmptyCell);
    TopSizer->Add(mainGrid, 0, wxALIGN_CENTER_HORIZONTAL, 0);

    // The find field and "ABC" share the row above the list.
    auto* findRow = new wxBoxSizer(wxHORIZONTAL);
    mainGrid->Add(findRow, wxGBPosition(0, 0), wxDefaultSpan, wxEXPAND | wxTOP | wxLEFT | wxRIGHT,
                  2);
    LettersButton = new wxButton(this, ID_LETTERS, _("A&BC"));
    LettersButton->SetToolTip(_("Go to the sites starting with a letter"));
    LettersButton->Hide();

    SiteList = new SiteListView(this, ID_SITE_LIST, wxSize(-1, 350));
    SiteList->SetFont(TahomaFont(10));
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

    // The groups are made in the order of the tab walk.
    SyncFields = std::make_unique<SyncPanel>(this);
    mainGrid->Add(SyncFields->LocalLabel, wxGBPosition(1, 0), wxDefaultSpan,
                  wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    mainGrid->Add(SyncFields->ReferenceLabel, wxGBPosition(1, 1), wxDefaultSpan,
                  wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    mainGrid->Add(SyncFields->ReferenceList, wxGBPosition(2, 1), wxGBSpan(4, 1), wxEXPAND | wxALL,
                  5);
    mainGrid->Add(SyncFields->LocalInfoGroup, wxGBPosition(6, 0), wxDefaultSpan, wxALIGN_CENTER, 0);
    mainGrid->Add(SyncFields->ReferenceInfoGroup, wxGBPosition(6, 1), wxDefaultSpan, wxALIGN_CENTER,
                  0);

    Commands = std::make_unique<CommandPanel>(this);
    mainGrid->Add(Commands->Grid, wxGBPosition(0, 2), wxGBSpan(3, 1),
                  wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    Steps = std::make_unique<StepsPanel>(this);
    mainGrid->Add(Steps->LoginIdGroup, wxGBPosition(3, 2), wxDefaultSpan, wxALIGN_CENTER | wxALL,
                  5);
    auto* actions = new wxStaticBoxSizer(Steps->Box, wxVERTICAL);
    ActionsGroup = actions;
    mainGrid->Add(actions, wxGBPosition(4, 2), wxDefaultSpan, wxALIGN_CENTER, 0);
    actions->Add(Steps->Panel, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    // Only for a site with a one-time code: without one the window stays as it was.
    Code = std::make_unique<CodePanel>(Steps->Panel);
    wxSizer* steps = Steps->Panel->GetSizer();
    steps->Add(Code->Row, 0, wxBOTTOM, 5);
    steps->Show(Code->Row, false, true);

    CountdownRow = std::make_unique<CountdownPanel>(Steps->Box);
    auto* countColumn = new wxBoxSizer(wxVERTICAL);
    actions->Add(countColumn, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    countColumn->Add(CountdownRow->Row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    Commands->CreateCloseRow(Steps->Box);
    actions->Add(Commands->CloseRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    Commands->CreateFontRow(this, GetBitmapResource("minus.xpm"), GetBitmapResource("plus.xpm"));
    mainGrid->Add(Commands->FontRow, wxGBPosition(6, 2), wxDefaultSpan, wxALIGN_CENTER, 0);

    mainGrid->AddGrowableRow(1, 0);
    mainGrid->AddGrowableCol(1, 0);

    SiteButtons = std::make_unique<SiteButtonPanel>(this);
    TopSizer->Add(SiteButtons->Row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    // Made at the first notice, above everything else.
    Notice = std::make_unique<ChangesNoticePanel>(this, TopSizer, [this](const wxString& site) {
        // As the check-up opens a site it lists.
        PauseShutdownCountdown();
        ModifySiteFromCheckUp(site);
        RestartShutdownCountdown();
    });

    Steps->CopyPassword->Bind(wxEVT_RIGHT_UP, &Clavorium::OnShowPasswordRightClick, this);
    Steps->CopyPassword->Bind(wxEVT_KEY_DOWN, &Clavorium::OnShowPasswordKey, this);

    TopSizer->Fit(this);
    Layout();
}

void Clavorium::SetFullDisplay(bool full)
{
    for (wxSizer* group : {Commands->Grid, Commands->FontRow, SiteButtons->Row}) {
        TopSizer->Show(group, full, true);
    }
    HideWhatACopyLacks();
    TopSizer->Show(SiteList, full, true);
    TopSizer->Show(FindField, full, true);
    TopSizer->Show(LettersButton, full, true);
    // The space kept for "ABC" would keep the hidden find row, and an empty
    // band above and beside the steps with it.
    if (wxSizerItem* letters = TopSizer->GetItem(LettersButton, true)) {
        const int flags = letters->GetFlag() & ~wxRESERVE_SPACE_EVEN_IF_HIDDEN;
        letters->SetFlag(full ? flags | wxRESERVE_SPACE_EVEN_IF_HIDDEN : flags);
    }
    // Nor may the rows and the column left empty keep their room.
    if (auto* grid = dynamic_cast<wxGridBagSizer*>(SiteList->GetContainingSizer())) {
        grid->SetEmptyCellSize(full ? MainGridEmptyCell : wxSize(0, 0));
    }
    Commands->FullDisplay->Show(!full);
    TopSizer->Fit(this);
    Layout();
}

// Showing the command grid shows all its buttons; a portable copy makes no
// copy of itself.
void Clavorium::HideWhatACopyLacks()
{
    if (Run.PortableCopy()) {
        Commands->Mobile->Hide();
    }
}

void Clavorium::ShowChangesNotice(const wxString& text, const std::vector<wxString>& sites)
{
    if (text.empty() || Notice == nullptr) {
        return;
    }
    Notice->Show(text, sites);
    Layout();
    Fit();
    MoveToAnchor();
}

wxString Clavorium::GetChangesNotice() const
{
    return Notice != nullptr ? Notice->Text() : wxString();
}

void Clavorium::MoveToAnchor()
{
    const wxSize size = GetSize();
    // A 600 x 500 window in a 1920 x 1040 area goes to (1320, 540), its lower right corner on the
    // area's. A window larger than the area gets a negative position, so its top or left edge is
    // what goes off screen.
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
    // Measured in the frame's own font, not the list's, so the result changes with the window font
    // and has to be worked out again after it does.
    const int lineHeight = GetTextExtent("ABC").y;
    // Whole lines only: a list 350 pixels high with 16-pixel lines gives 21. BuildSiteList is
    // given this number, so it must be set before the list is filled; a font without a height
    // gives 0 instead of a division by zero.
    VisibleLines = lineHeight > 0 ? SiteList->GetSize().y / lineHeight : 0;
}
