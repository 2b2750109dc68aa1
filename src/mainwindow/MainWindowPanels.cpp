// The main window's groups of controls; the frame lays them out.
#include "MainWindowPanels.h"

#include "Clavorium.h"
#include "UiHelpers.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gbsizer.h>
#include <wx/hyperlink.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>
#include <wx/wrapsizer.h>

#include <algorithm>
#include <tuple>
#include <utility>

namespace {

// 24 x 24 at least; larger where the theme's padding would hide the picture.
wxBitmapButton* PictureButton(wxWindow* parent, int id, const wxBitmap& picture)
{
    auto* button =
        new wxBitmapButton(parent, id, picture, wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW);
    // The best size is what the theme needs for the picture with its padding. Each side is raised
    // to 24 separately: a best size of 18 x 30 gives a minimum of 24 x 30.
    const wxSize best = button->GetBestSize();
    button->SetMinSize(wxSize(std::max(24, best.x), std::max(24, best.y)));
    return button;
}

// The text is centred and the height is left natural. A caller's extraStyle replaces wxTE_READONLY
// instead of adding to it, so it must contain that flag for the field to stay read-only.
wxTextCtrl* ReadOnlyField(wxWindow* parent, int id, int width, long extraStyle = wxTE_READONLY)
{
    return new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxSize(width, -1),
                          wxTE_CENTRE | extraStyle);
}

// Shared by the password button, the one-time code button and the erase count-down, so that the
// three read as belonging together.
const wxColour PasswordGreen(202, 255, 149);

}  // namespace

// The Swiss family decides which font stands in where Tahoma is not installed.
wxFont TahomaFont(int points, wxFontWeight weight)
{
    return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, weight, false, "Tahoma");
}

// The login id goes straight on the frame, the steps on Panel inside Box. Nothing is placed in the
// window here: CreateControls puts LoginIdGroup in the main grid and builds the "Actions" sizer
// around Box. The order of creation is also the order of the tab walk.
StepsPanel::StepsPanel(wxWindow* frame)
{
    LoginIdGroup = new wxBoxSizer(wxVERTICAL);
    auto* loginIdRow = new wxBoxSizer(wxHORIZONTAL);
    LoginIdGroup->Add(loginIdRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    LoginIdLabel = new wxStaticText(frame, wxID_STATIC, _("Lo&gin Id"), wxDefaultPosition,
                                    wxDefaultSize, wxALIGN_CENTRE);
    loginIdRow->Add(LoginIdLabel, 0, wxALL, 5);
    LoginId = ReadOnlyField(frame, ID_LOGIN_ID_FIELD, 250);
    LoginId->SetFont(TahomaFont(10, wxFONTWEIGHT_BOLD));
    LoginId->SetForegroundColour(*wxWHITE);
    LoginId->SetBackgroundColour(wxColour(192, 192, 255));
    NameAfterLabel(LoginId, LoginIdLabel);
    loginIdRow->Add(LoginId, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    AutoConnectCheck = new wxCheckBox(frame, ID_AUTO_CONNECT, _("Co&nnect upon selection of site"));
    GrowWithItsLabel(AutoConnectCheck);
    LoginIdGroup->Add(AutoConnectCheck, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    Box = new wxStaticBox(frame, wxID_ANY, _("Actions"));
    // A child of the box, as a control inside a static box should be. wxTAB_TRAVERSAL lets Tab
    // move between the steps on it.
    Panel = new wxPanel(Box, ID_ACTIONS_PANEL, wxDefaultPosition, wxDefaultSize,
                        wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    Panel->SetBackgroundColour(wxColour(254, 222, 245));
    auto* steps = new wxBoxSizer(wxVERTICAL);
    // The panel owns this sizer from here on. CreateControls fetches it with GetSizer to add the
    // one-time code row after the last step.
    Panel->SetSizer(steps);
    // Made without an address of its own: a click reaches the frame's OnConnectLinkClick through
    // the event table.
    ConnectLink =
        new wxHyperlinkCtrl(Panel, ID_CONNECT_LINK, _("1. Connect to website"), wxEmptyString,
                            wxDefaultPosition, wxDefaultSize, wxHL_DEFAULT_STYLE);
    ConnectLink->SetFont(wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    steps->Add(ConnectLink, 0, wxLEFT | wxTOP | wxBOTTOM, 5);
    PasteLoginId = new wxStaticText(Panel, wxID_STATIC, _("2. Paste Login Id in website form"));
    // The hint keeps its room while hidden, so the password row below does not jump up.
    steps->Add(PasteLoginId, 0, wxLEFT | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 5);
    CopyPassword = new wxButton(Panel, ID_COPY_PASSWORD, _("3. &Click here then Paste password"),
                                wxDefaultPosition, wxDefaultSize, wxBU_LEFT);
    CopyPassword->SetFont(TahomaFont(10));
    CopyPassword->SetForegroundColour(*wxBLACK);
    CopyPassword->SetBackgroundColour(PasswordGreen);
    // "Type" beside it: the same hand-over without the clipboard.
    auto* passwordRow = new wxBoxSizer(wxHORIZONTAL);
    steps->Add(passwordRow, 0, wxBOTTOM | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 5);
    // The password button keeps its room when hidden; Type, without that flag, gives its width
    // back.
    passwordRow->Add(CopyPassword, 0, wxALIGN_CENTER_VERTICAL | wxRESERVE_SPACE_EVEN_IF_HIDDEN);
    Type = new wxButton(Panel, ID_TYPE, _("Typ&e"));
    Type->SetFont(TahomaFont(10));
    // Ctrl+T is set in the accelerator table of CreateControls, under the same id as this button;
    // a change of key has to be made in both places.
    Type->SetToolTip(
        _("Type the login id and the password into the window you came from (Ctrl+T)"));
    SetAccessibleName(Type, _("Type the login id and the password"));
    passwordRow->Add(Type, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
}

// The parent must be the panel of a StepsPanel already made, which also puts these controls after
// the password in the tab walk. The row is only filled here: CreateControls adds it under the
// steps and hides it until it is needed.
CodePanel::CodePanel(wxWindow* stepsPanel)
{
    Row = new wxBoxSizer(wxHORIZONTAL);
    Copy = new wxButton(stepsPanel, ID_COPY_CODE, _("4. Copy one-&time code"), wxDefaultPosition,
                        wxDefaultSize, wxBU_LEFT);
    Copy->SetFont(TahomaFont(10));
    Copy->SetForegroundColour(*wxBLACK);
    Copy->SetBackgroundColour(PasswordGreen);
    Row->Add(Copy, 0, wxALIGN_CENTER_VERTICAL);
    Seconds = ReadOnlyField(stepsPanel, ID_CODE_SECONDS, 40);
    Seconds->SetFont(TahomaFont(10));
    SetAccessibleName(Seconds, _("Seconds the one-time code has left"));
    Seconds->SetToolTip(_("Seconds the one-time code has left"));
    Row->Add(Seconds, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
}

// Both count fields start empty and visible. They are children of the "Actions" box, not of the
// steps panel, so they stand on the box's background below the steps.
CountdownPanel::CountdownPanel(wxWindow* actionsBox)
{
    Row = new wxBoxSizer(wxHORIZONTAL);
    EraseField = ReadOnlyField(actionsBox, ID_ERASE_COUNT, 60);
    EraseField->SetFont(TahomaFont(10));
    EraseField->SetForegroundColour(*wxBLACK);
    EraseField->SetBackgroundColour(PasswordGreen);
    SetAccessibleName(EraseField, _("Seconds before the password is erased"));
    Row->Add(EraseField, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxLEFT | wxRIGHT, 5);
    KeepOpen = new wxCheckBox(actionsBox, ID_KEEP_OPEN, _("&Keep open"));
    KeepOpen->SetFont(TahomaFont(8, wxFONTWEIGHT_BOLD));
    GrowWithItsLabel(KeepOpen);
    Row->Add(KeepOpen, 0, wxALIGN_CENTER_VERTICAL | wxBOTTOM | wxLEFT | wxRIGHT, 2);
    ShutdownField = ReadOnlyField(actionsBox, ID_SHUTDOWN_COUNT, 60, 0);
    ShutdownField->SetFont(TahomaFont(10));
    ShutdownField->SetForegroundColour(*wxBLACK);
    ShutdownField->SetBackgroundColour(wxColour(255, 0, 0));
    SetAccessibleName(ShutdownField, _("Seconds before Clavorium closes"));
    Row->Add(ShutdownField, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxLEFT | wxRIGHT, 5);
}

// Everything here starts hidden, so the second list and its captions take no part in the layout
// until they are shown. CreateControls still gives each its cell in the main grid at once.
SyncPanel::SyncPanel(wxWindow* frame)
{
    LocalLabel = new wxStaticText(frame, wxID_STATIC, _("Local"));
    LocalLabel->Hide();
    ReferenceLabel = new wxStaticText(frame, wxID_STATIC, _("Reference"));
    ReferenceLabel->Hide();
    // The height of 350 is the one CreateControls asks for the site list, which spans the same
    // four grid rows beside it.
    ReferenceList = new wxListBox(frame, ID_REFERENCE_LIST, wxDefaultPosition, wxSize(-1, 350), 0,
                                  nullptr, wxLB_SINGLE);
    ReferenceList->Hide();

    // The two folders, each under its caption; shown and hidden with their group.
    LocalInfo = ReadOnlyField(frame, ID_LOCAL_INFO, -1);
    ReferenceInfo = ReadOnlyField(frame, ID_REFERENCE_INFO, -1);
    // The tuples copy the field pointers, so both fields must exist before the loop. The groups go
    // in by address, so that the assignment through *group sets the members themselves.
    for (auto [field, caption, group] :
         {std::make_tuple(LocalInfo, _("Local data folder"), &LocalInfoGroup),
          std::make_tuple(ReferenceInfo, _("Reference data folder"), &ReferenceInfoGroup)}) {
        *group = new wxBoxSizer(wxVERTICAL);
        (*group)->Add(new wxStaticText(frame, wxID_STATIC, caption), 0, wxALIGN_CENTER_HORIZONTAL);
        (*group)->Add(field, 0, wxEXPAND | wxTOP, 2);
        (*group)->ShowItems(false);
    }
}

// Makes only the grid of four rows by two columns. CloseRow and FontRow stay null until
// CreateCloseRow and CreateFontRow have run, and SetFullDisplay needs FontRow, so CreateControls
// calls both before it ends.
CommandPanel::CommandPanel(wxWindow* frame)
{
    auto* grid = new wxGridBagSizer(0, 0);
    grid->SetEmptyCellSize(wxSize(10, 20));
    // The member is a plain wxSizer; the local pointer keeps the grid type, which adding by row
    // and column needs.
    Grid = grid;
    // The flags replace the centring, while the border of 5 on all sides is added whatever the
    // caller gives.
    const auto place = [grid](wxWindow* button, int row, int column, int flags = wxALIGN_CENTER) {
        grid->Add(button, wxGBPosition(row, column), wxDefaultSpan, flags | wxALL, 5);
    };
    Help = new wxButton(frame, ID_HELP, _("&Help"), wxDefaultPosition, wxSize(150, -1));
    Help->SetFont(TahomaFont(10));
    place(Help, 0, 0);
    Settings = new wxButton(frame, ID_SETTINGS, _("&Settings"), wxDefaultPosition, wxSize(150, -1));
    Settings->SetFont(TahomaFont(10));
    place(Settings, 0, 1);
    Print = new wxButton(frame, ID_PRINT, _("&Print"), wxDefaultPosition, wxSize(150, -1));
    place(Print, 1, 0);
    Sync = new wxButton(frame, ID_SYNC, _("S&ync"), wxDefaultPosition, wxSize(150, -1));
    place(Sync, 1, 1);
    // HideWhatACopyLacks hides this button in a portable copy. Its row remains, held by the button
    // beside it.
    Mobile = new wxButton(frame, ID_MOBILE, _("Create a &mobile version"));
    place(Mobile, 2, 0);
    // Beside an occasional command, so the window grows by no row.
    CheckPasswords = new wxButton(frame, ID_CHECK_PASSWORDS, _("Check pass&words"));
    place(CheckPasswords, 2, 1);
    Import = new wxButton(frame, ID_IMPORT, _("&Import..."), wxDefaultPosition, wxSize(150, -1));
    SetAccessibleName(Import, _("Import from another password manager"));
    place(Import, 3, 0);
    RemovedSites = new wxButton(frame, ID_SHOW_REMOVED_SITES, _("Remo&ved sites..."));
    SetAccessibleName(RemovedSites, _("Removed sites, to restore one"));
    // As wide as its column, wider when its label needs it (in French).
    place(RemovedSites, 3, 1, wxEXPAND);
}

// Called once the "Actions" box exists and after the count-downs are made, so that these two
// buttons follow them in the tab walk.
void CommandPanel::CreateCloseRow(wxWindow* actionsBox)
{
    CloseRow = new wxBoxSizer(wxHORIZONTAL);
    FullDisplay = new wxButton(actionsBox, ID_FULL_DISPLAY, _("&Full display"));
    FullDisplay->SetFont(TahomaFont(10));
    // The window starts with everything in view. SetFullDisplay shows this button when it hides
    // the rest, as the way back.
    FullDisplay->Hide();
    CloseRow->Add(FullDisplay, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    Quit = new wxButton(actionsBox, ID_QUIT, _("&Quit"));
    Quit->SetFont(TahomaFont(10));
    CloseRow->Add(Quit, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

// The frame supplies the pictures. A picture has no text to read out, so each button gets the same
// words as accessible name and as tooltip.
void CommandPanel::CreateFontRow(wxWindow* frame, const wxBitmap& minus, const wxBitmap& plus)
{
    FontRow = new wxBoxSizer(wxHORIZONTAL);
    FontSmaller = PictureButton(frame, ID_FONT_SMALLER, minus);
    SetAccessibleName(FontSmaller, _("Smaller font"));
    FontSmaller->SetToolTip(_("Smaller font"));
    FontRow->Add(FontSmaller, 0, wxALIGN_CENTER_VERTICAL | wxBOTTOM | wxLEFT | wxRIGHT, 2);
    FontSizeLabel = new wxStaticText(frame, wxID_STATIC, _("Font size"));
    FontRow->Add(FontSizeLabel, 0, wxALIGN_CENTER_VERTICAL | wxBOTTOM | wxLEFT | wxRIGHT, 2);
    FontLarger = PictureButton(frame, ID_FONT_LARGER, plus);
    SetAccessibleName(FontLarger, _("Larger font"));
    FontLarger->SetToolTip(_("Larger font"));
    FontRow->Add(FontLarger, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 2);
}

SiteButtonPanel::SiteButtonPanel(wxWindow* frame)
{
    Row = new wxBoxSizer(wxHORIZONTAL);
    Add = new wxButton(frame, ID_ADD, _("&Add"));
    Add->SetFont(TahomaFont(10));
    Modify = new wxButton(frame, ID_MODIFY, _("M&odify"));
    Modify->SetFont(TahomaFont(10));
    // Modify, Modify a copy and Remove act on a selected site, and a list just made has none, so
    // they start disabled.
    Modify->Disable();
    ModifyCopy = new wxButton(frame, ID_MODIFY_COPY, _("Mo&dify a copy"));
    ModifyCopy->Disable();
    Remove = new wxButton(frame, ID_REMOVE, _("&Remove"));
    Remove->SetFont(TahomaFont(10));
    Remove->Disable();
    LoginIds = new wxButton(frame, ID_LOGIN_IDS, _("&Login ids"));
    // This order sets the places in the row, the order of creation above sets the tab walk: keep
    // the two alike.
    for (wxWindow* button : {static_cast<wxWindow*>(Add), static_cast<wxWindow*>(Modify),
                             static_cast<wxWindow*>(ModifyCopy), static_cast<wxWindow*>(Remove),
                             static_cast<wxWindow*>(LoginIds)}) {
        Row->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }
}

// Only stores what it is given; the first Show makes the controls. The frame and the top sizer
// must outlive this object, as later notices and clicks still use them.
ChangesNoticePanel::ChangesNoticePanel(wxWindow* frame, wxSizer* top, OpenSite open)
    : Frame(frame), Top(top), Open(std::move(open))
{
}

// Replaces the lines of the previous notice but adds to the known sites. The window is not laid
// out again here: ShowChangesNotice does that, then fits and moves the frame.
void ChangesNoticePanel::Show(const wxString& text, const std::vector<wxString>& sites)
{
    if (text.empty()) {
        return;
    }
    // Done before any line is added, because LinkedSites looks names up in this list. Names are
    // kept once and never dropped, so a later text that repeats an older line still gets its
    // links.
    for (const wxString& site : sites) {
        if (std::find(Sites.begin(), Sites.end(), site) == Sites.end()) {
            Sites.push_back(site);
        }
    }
    if (Group == nullptr) {
        Group = new wxBoxSizer(wxVERTICAL);
        // Position 0 puts the notice above everything else. The top sizer owns the group from here
        // on, and later notices refill the same one.
        Top->Insert(0, Group, 0, wxALL | wxEXPAND, 5);
    }
    // With true, the old labels and links are destroyed too; otherwise they would stay on the
    // frame with no sizer to place them.
    Group->Clear(true);
    // Set before the lines are made, since AddLine gives the whole text to each label as its name.
    Shown = text;
    // The 10 is the group's border of 5 on both sides: a client width of 600 wraps at 590. A
    // window of 40 or less has no useful width yet, so 200 is used.
    const int width = Frame->GetClientSize().x > 40 ? Frame->GetClientSize().x - 10 : 200;
    // Blank lines are kept as empty labels: "a\n\nb" gives three lines.
    for (const wxString& line : wxStringTokenize(text, "\n", wxTOKEN_RET_EMPTY_ALL)) {
        AddLine(line, width);
    }
    Group->ShowItems(true);
}

wxString ChangesNoticePanel::Text() const
{
    // Shown keeps its text even if the group is hidden, so what is visible decides. Before the
    // first notice there is no group at all.
    return Group != nullptr && Group->AreAnyItemsShown() ? Shown : wxString();
}

// A line whose sites can all be recognised becomes a row of words and links; anything else is one
// plain label. The width serves only the plain label, as the row wraps by itself between its
// pieces.
void ChangesNoticePanel::AddLine(const wxString& line, int width)
{
    const wxColour blue("#004080");
    const std::vector<wxString> linked = LinkedSites(line);
    if (linked.empty()) {
        auto* label = new wxStaticText(Frame, wxID_ANY, line);
        label->SetForegroundColour(blue);
        label->Wrap(width);
        // Screen readers read the notice as the window's own text.
        label->SetName(Shown);
        Group->Add(label, 0, wxEXPAND);
        return;
    }
    auto* row = new wxWrapSizer(wxHORIZONTAL);
    const auto text = [&](const wxString& words) {
        auto* label = new wxStaticText(Frame, wxID_ANY, words);
        label->SetForegroundColour(blue);
        label->SetName(Shown);
        row->Add(label, 0, wxALIGN_CENTER_VERTICAL);
    };
    // Puts the line together again from pieces: for "A, B" the caption, link A, a comma and link
    // B. The caption must be the same text LinkedSites looks for.
    text(_("Changed on two computers at once:") + " ");
    for (std::size_t i = 0; i < linked.size(); ++i) {
        if (i > 0) {
            text(", ");
        }
        // Without a fixed id, the click does not match the frame's entry for the connect link.
        auto* link = new wxHyperlinkCtrl(Frame, wxID_ANY, linked[i], wxEmptyString,
                                         wxDefaultPosition, wxDefaultSize, wxHL_DEFAULT_STYLE);
        link->SetToolTip(_("Open the site: its earlier versions hold the other value"));
        // Opened here, never in the browser.
        link->Bind(wxEVT_HYPERLINK, [this, site = linked[i]](wxHyperlinkEvent&) {
            // After the handler: the notice may be rebuilt meanwhile.
            Frame->CallAfter([this, site] { Open(site); });
        });
        row->Add(link, 0, wxALIGN_CENTER_VERTICAL);
    }
    Group->Add(row, 0, wxEXPAND);
}

// Takes the line apart from the left, one separator and one name at a time. It is all or nothing:
// whatever cannot be read gives an empty list, and AddLine then shows the line as plain text.
std::vector<wxString> ChangesNoticePanel::LinkedSites(const wxString& line) const
{
    // Translated, so a line is recognised only when it was written in the language now in use.
    const wxString prefix = _("Changed on two computers at once:");
    wxString rest;
    if (Sites.empty() || !line.StartsWith(prefix, &rest)) {
        return {};
    }
    // " A, B": each name is one of the sites, the longest that fits first,
    // so a name with a comma of its own is still read whole.
    std::vector<wxString> found;
    while (!rest.empty()) {
        const wxString separator = found.empty() ? " " : ", ";
        // Cuts the separator off in place; rest is left untouched when it does not match.
        if (!rest.StartsWith(separator, &rest)) {
            return {};
        }
        const wxString* best = nullptr;
        for (const wxString& site : Sites) {
            // A name must end where the text ends or before a comma and a space, so "Bank" does
            // not match "Bankers". With the sites "Shop" and "Shop, Paris", the text "Shop, Paris,
            // Mail" fits both; the longer, 11 characters against 4, wins and leaves ", Mail".
            const bool fits = rest.StartsWith(site) && (rest.length() == site.length() ||
                                                        rest.Mid(site.length()).StartsWith(", "));
            if (fits && (best == nullptr || site.length() > best->length())) {
                best = &site;
            }
        }
        if (best == nullptr) {
            return {};
        }
        found.push_back(*best);
        rest = rest.Mid(best->length());
    }
    return found;
}
