#pragma once

// The groups of the main window, each owning the controls it creates. The
// controls are children of the frame (or of the "Actions" box) as before, not
// of a panel window of their own: the tab order, the look and what is found
// by id stay the frame's. The frame places the groups' sizers and handles
// their events, which reach its event table as ever.

#include <wx/font.h>
#include <wx/string.h>

#include <functional>
#include <vector>

class wxBitmap;
class wxBitmapButton;
class wxButton;
class wxCheckBox;
class wxHyperlinkCtrl;
class wxListBox;
class wxPanel;
class wxSizer;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

// The main window's fonts before a file gives its own.
wxFont TahomaFont(int points, wxFontWeight weight = wxFONTWEIGHT_NORMAL);

// The login id with "Connect upon selection of site", and in the "Actions"
// box the numbered steps: the link, the paste hint, the password and Type.
class StepsPanel {
public:
    explicit StepsPanel(wxWindow* frame);

    wxSizer* LoginIdGroup = nullptr;
    wxStaticText* LoginIdLabel = nullptr;
    wxTextCtrl* LoginId = nullptr;
    wxCheckBox* AutoConnectCheck = nullptr;
    wxStaticBox* Box = nullptr;  // "Actions": the steps, the count-downs, Quit
    wxPanel* Panel = nullptr;    // the steps, on their own background
    wxHyperlinkCtrl* ConnectLink = nullptr;
    wxStaticText* PasteLoginId = nullptr;
    wxButton* CopyPassword = nullptr;
    wxButton* Type = nullptr;
};

// The one-time code of a site that has one, under the steps.
class CodePanel {
public:
    explicit CodePanel(wxWindow* stepsPanel);

    wxSizer* Row = nullptr;
    wxButton* Copy = nullptr;
    wxTextCtrl* Seconds = nullptr;
};

// The green box, "Keep open" and the red box.
class CountdownPanel {
public:
    explicit CountdownPanel(wxWindow* actionsBox);

    wxSizer* Row = nullptr;
    wxTextCtrl* EraseField = nullptr;
    wxCheckBox* KeepOpen = nullptr;
    wxTextCtrl* ShutdownField = nullptr;
};

// What the synchronisation shows: the captions over the two lists, the
// reference list and the two folders with their captions.
class SyncPanel {
public:
    explicit SyncPanel(wxWindow* frame);

    wxStaticText* LocalLabel = nullptr;
    wxStaticText* ReferenceLabel = nullptr;
    wxListBox* ReferenceList = nullptr;
    wxTextCtrl* LocalInfo = nullptr;
    wxTextCtrl* ReferenceInfo = nullptr;
    wxSizer* LocalInfoGroup = nullptr;  // the field under its caption
    wxSizer* ReferenceInfoGroup = nullptr;
};

// The commands: the grid of occasional ones, "Full display" and "Quit" in
// the "Actions" box, and the font size row. Each of the three is made where it
// stands in the tab order.
class CommandPanel {
public:
    explicit CommandPanel(wxWindow* frame);
    void CreateCloseRow(wxWindow* actionsBox);
    void CreateFontRow(wxWindow* frame, const wxBitmap& minus, const wxBitmap& plus);

    wxSizer* Grid = nullptr;
    wxButton* Help = nullptr;
    wxButton* Settings = nullptr;
    wxButton* Print = nullptr;
    wxButton* Sync = nullptr;
    wxButton* Mobile = nullptr;
    wxButton* CheckPasswords = nullptr;
    wxButton* Import = nullptr;
    wxButton* RemovedSites = nullptr;
    wxSizer* CloseRow = nullptr;
    wxButton* FullDisplay = nullptr;
    wxButton* Quit = nullptr;
    wxSizer* FontRow = nullptr;
    wxBitmapButton* FontSmaller = nullptr;
    wxStaticText* FontSizeLabel = nullptr;
    wxBitmapButton* FontLarger = nullptr;
};

// Add, Modify, Modify a copy, Remove and Login ids under the list.
class SiteButtonPanel {
public:
    explicit SiteButtonPanel(wxWindow* frame);

    wxSizer* Row = nullptr;
    wxButton* Add = nullptr;
    wxButton* Modify = nullptr;
    wxButton* ModifyCopy = nullptr;
    wxButton* Remove = nullptr;
    wxButton* LoginIds = nullptr;
};

// What came in from other computers, above everything else: its lines as
// text, and on the line of the sites changed on two computers at once, each
// site a link that opens it.
class ChangesNoticePanel {
public:
    using OpenSite = std::function<void(const wxString& site)>;
    ChangesNoticePanel(wxWindow* frame, wxSizer* top, OpenSite open);

    // sites: those the text names that can be opened, besides those shown
    // before. An empty text changes nothing.
    void Show(const wxString& text, const std::vector<wxString>& sites = {});
    // Empty while nothing is shown.
    wxString Text() const;

private:
    void AddLine(const wxString& line, int width);
    // The sites of a line that names them as the merge does ("...: A, B"),
    // in order; empty when it is not such a line.
    std::vector<wxString> LinkedSites(const wxString& line) const;

    wxWindow* Frame;
    wxSizer* Top;
    OpenSite Open;
    wxSizer* Group = nullptr;  // in the top sizer from the first notice on
    wxString Shown;
    std::vector<wxString> Sites;
};
