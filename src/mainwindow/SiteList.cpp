// The site list: filling it, selecting a site and the connect options.
#include "Clavorium.h"

#include "Browser.h"
#include "SiteListModel.h"
#include "SiteListView.h"
#include "UiHelpers.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <unordered_map>

// Gives an empty string when nothing is selected, so callers need no test of their own before
// using the text.
wxString Clavorium::SelectedLine() const
{
    const int line = SiteList->GetSelection();
    return line == wxNOT_FOUND ? wxString() : SiteList->GetString(line);
}

namespace {

// The few lines that can be the widest in font: summed character widths
// leave out kerning only, so the widest line is among them.
std::vector<wxString> WidestCandidates(const std::vector<wxString>& lines, const wxWindow* window)
{
    constexpr std::size_t Wanted = 8;
    // Measured once per character; a table for the common ones, as the
    // lookups run for every character of every line.
    constexpr wxUniChar::value_type TableSize = 0x800;
    // -1 marks a character not measured yet. A measured width of 0 counts as known, since the test
    // below is for less than zero.
    std::vector<int> table(TableSize, -1);
    std::unordered_map<wxUniChar::value_type, int> others;
    const auto measure = [window](wxUniChar::value_type c) {
        return window->GetTextExtent(wxString(wxUniChar(c))).x;
    };
    std::vector<std::pair<int, const wxString*>> estimated;
    estimated.reserve(lines.size());
    for (const wxString& line : lines) {
        int width = 0;
        for (const wxUniChar c : line) {
            const wxUniChar::value_type code = c.GetValue();
            if (code < TableSize) {
                int& known = table[code];
                if (known < 0) {
                    known = measure(code);
                }
                width += known;
                continue;
            }
            auto found = others.find(code);
            if (found == others.end()) {
                found = others.emplace(code, measure(code)).first;
            }
            width += found->second;
        }
        estimated.emplace_back(width, &line);
    }
    // Fewer than eight lines are all candidates. Only the first count entries are put in order,
    // which spares sorting the whole list.
    const std::size_t count = std::min(Wanted, estimated.size());
    std::partial_sort(estimated.begin(), estimated.begin() + count, estimated.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<wxString> widest;
    for (std::size_t i = 0; i < count; ++i) {
        widest.push_back(*estimated[i].second);
    }
    return widest;
}

}  // namespace

// Measures in two steps: the cheap sums choose at most eight lines, and only these are measured as
// whole strings, kerning included, in the shortened form ShownLine gives. No lines give a width of
// 0.
int Clavorium::WidestLine(const std::vector<wxString>& lines) const
{
    int widest = 0;
    for (const wxString& line : WidestCandidates(lines, SiteList)) {
        widest = std::max(widest, SiteList->GetTextExtent(ShownLine(line)).x);
    }
    return widest;
}

void Clavorium::SizeSiteListTo(int widest)
{
    // A long name must not push the window off the screen, or past what X
    // can draw: the list ellipsizes what does not fit.
    const int most = WorkAreaWidth > 0 ? WorkAreaWidth / 2 : widest;
    SiteList->FitTextWidth(widest, most);
}

void Clavorium::FillSiteList(std::vector<wxString> lines)
{
    SizeSiteListTo(WidestLine(lines));
    SiteList->SetLines(std::move(lines));
    if (!FindField->IsEmpty()) {
        ShowFoundSites();
    }
}

void Clavorium::RefillSiteList()
{
    RefillSiteList(Run.Database().SitesForList());
}

void Clavorium::RefillSiteList(const std::vector<std::pair<wxString, long>>& rows)
{
    SiteListContent content = BuildSiteList(rows, VisibleLines);
    // Measured while content still owns its lines. They are moved out next, and
    // TakeSiteListContent uses only the other parts of content.
    const int widest = WidestLine(content.Lines);
    SiteList->SetLines(std::move(content.Lines));
    TakeSiteListContent(std::move(content), widest);
}

void Clavorium::PrepareSiteList(const std::vector<SiteRecord>& sites)
{
    SiteListContent content = BuildSiteList(sites, VisibleLines);
    Loading.PreparedWidest = WidestLine(content.Lines);
    SiteList->SetLinesUnrevealed(std::move(content.Lines));
    Loading.PreparedList = std::move(content);
}

void Clavorium::ShowPreparedSiteList()
{
    SiteList->RevealLines();
    TakeSiteListContent(std::move(*Loading.PreparedList), Loading.PreparedWidest);
    Loading.PreparedList.reset();
    TakeLoadedFinder();
}

void Clavorium::TakeSiteListContent(SiteListContent content, int widest)
{
    if (content.ShowLetters) {
        LettersButton->Show();
    }
    SizeSiteListTo(widest);
    SiteNames = std::move(content.SiteNames);
    TopSiteCount = content.TopSiteCount;
    SiteList->SetSelection(wxNOT_FOUND);
    HideCode();
    if (!FindField->IsEmpty()) {
        ShowFoundSites();
    }
    Refresh();
    Update();
}

SiteNameSet* Clavorium::TakenSiteNames()
{
    try {
        return &Readings.TakenNames();
    } catch (const wxSQLite3Exception&) {
        return nullptr;  // the dialog reads them itself, and reports the failure
    }
}

void Clavorium::TakeLoadedFinder()
{
    if (Loading.Finder) {
        Readings.TakeFinder(std::move(*Loading.Finder), Loading.FinderRevision);
        Loading.Finder.reset();
    }
}

bool Clavorium::PrepareFinder(bool reportFailure)
{
    if (Readings.FinderCurrent()) {
        return true;
    }
    if (!StartupDone || !Run.Database().IsOpen()) {
        return false;  // nothing loaded yet
    }
    try {
        Readings.CurrentFinder();
    } catch (const wxSQLite3Exception&) {
        if (reportFailure) {
            ReportUpdateFailure();
        }
        return false;
    }
    return true;
}

void Clavorium::ShowFoundSites()
{
    const wxString text = FindField->GetValue();
    SiteFinder& finder = Readings.Finder();
    if (text.empty() || !PrepareFinder(true)) {
        finder.StopFinding();
        SiteList->ShowEveryLine();
    } else {
        // A screenful at once; the rest once the list is drawn.
        std::vector<unsigned> found = finder.Find(text, SiteList->ScreenfulRows());
        SiteList->ShowFound(finder.ListedNames(), std::move(found), finder.Finding());
    }
    SiteList->SetFirstItem(0);
    if (finder.Finding()) {
        CallAfter(&Clavorium::FindTheRest);
    } else {
        UpdateTitle();
    }
}

void Clavorium::FindTheRest()
{
    // A later key, a cleared field or new sites may have ended that find.
    SiteFinder& finder = Readings.Finder();
    if (finder.Finding() && SiteList->ShowsFound()) {
        SiteList->AddFound(finder.FindRest());
        UpdateTitle();
    }
}

void Clavorium::UpdateTitle()
{
    if (SiteList->ShowsFound()) {
        SetTitle(FoundTitle(ProgramIdentity::VersionText, SiteList->GetCount(),
                            Readings.Finder().SiteCount()));
    } else {
        SetTitle(SiteListTitle(ProgramIdentity::VersionText, SiteList->GetCount()));
    }
}

void Clavorium::OnFindText(wxCommandEvent&)
{
    ShowFoundSites();
}

void Clavorium::OnFindEnter(wxCommandEvent&)
{
    if (!SiteList->ShowsFound() || SiteList->GetCount() == 0) {
        return;
    }
    // SelectSite works on the selected line, so the selection has to be set first.
    SiteList->SetSelection(0);
    SelectSite();
}

void Clavorium::OnFindKey(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE && !FindField->IsEmpty()) {
        FindField->Clear();  // its text event shows every line again
        return;
    }
    // With an empty field, Escape goes on to its usual handling, as every other key does.
    event.Skip();
}

void Clavorium::OnFindShortcut(wxCommandEvent&)
{
    if (FindField->IsShownOnScreen()) {
        FindField->SetFocus();
        FindField->SelectAll();
        PrepareFinder(false);
    }
}

void Clavorium::OnFindClick(wxMouseEvent& event)
{
    // The user means to find: read the sites now, so the first key finds at
    // once; a failure is told when the user types. Not on every focus: the
    // window gives the field the focus by itself, after a load too.
    PrepareFinder(false);
    event.Skip();
}

void Clavorium::HideActionSteps()
{
    Steps->ConnectLink->Hide();
    Steps->PasteLoginId->Hide();
    Steps->CopyPassword->Hide();
    Steps->Type->Hide();
    HideCode();
}

void Clavorium::ApplyAutoConnectLabels()
{
    if (!Run.Settings().AutoConnect) {
        Steps->ConnectLink->Show();
        Steps->PasteLoginId->SetLabel(PasteLabelText);
        Steps->CopyPassword->SetLabel(CopyButtonText);
        Code->Copy->SetLabel(_("4. Copy one-&time code"));
    } else {
        Steps->ConnectLink->Hide();
        wxString paste = PasteLabelText;
        paste.Replace("2.", "1.");
        wxString copy = CopyButtonText;
        copy.Replace("3.", "2.");
        Steps->PasteLoginId->SetLabel(paste);
        Steps->CopyPassword->SetLabel(copy);
        wxString code = _("4. Copy one-&time code");
        code.Replace("4.", "3.");
        Code->Copy->SetLabel(code);
    }
}

void Clavorium::OnSiteSelected(wxDataViewEvent&)
{
    // SelectSite opens addresses, replaces the clipboard text and counts a use, so selection
    // events that arrive while IgnoreSelection is set must not reach it.
    if (IgnoreSelection) {
        return;
    }
    SelectSite();
}

void Clavorium::SelectSite()
{
    SiteButtons->Modify->Enable();
    SiteButtons->ModifyCopy->Enable();
    SiteButtons->Remove->Enable();
    CountdownRow->EraseField->Clear();
    Steps->LoginId->Clear();

    const wxString name = SelectedLine();
    bool read = false;
    wxString loginId;
    try {
        const auto site = Run.Database().ReadSiteForSelection(name);
        read = true;
        const long accessCount = site ? site->AccessCount : 0;
        loginId = site ? site->UserId : wxString();
        const wxString url = site ? site->SiteUrl : wxString();
        Steps->LoginId->SetValue(loginId);
        Steps->LoginId->SetBackgroundColour(wxColour("#0000FF"));
        Steps->LoginId->SetForegroundColour(wxColour("#FFFFFF"));
        if (!Run.Settings().AutoConnect) {
            Steps->ConnectLink->SetURL(url);
            Steps->ConnectLink->Show();
            Steps->ConnectLink->Enable();
        } else if (!url.empty()) {
            OpenInBrowser(this, url);
        }
        Run.Database().CountUse(name, accessCount + 1, CurrentTimeStamp());
    } catch (const wxSQLite3Exception&) {
        ReportUpdateFailure();
    }
    // A failed read gave no login id: copy nothing then.
    if (read) {
        PutClipboardText(loginId);
    }

    Steps->PasteLoginId->Show();
    Steps->CopyPassword->Show();
    Steps->Type->Show();
    ShowCodeOf(read ? name : wxString());
    Fit();
    Layout();
    // The new layout can leave the row the keys chose (Home, End) out of
    // view: the site on the clipboard is the one the user sees.
    const int line = SiteList->GetSelection();
    CallAfter([this, line] {
        if (SiteList->GetSelection() == line) {
            SiteList->ScrollToLine(line);
        }
    });
    PauseShutdownCountdown();
    RestartShutdownCountdown();
}

void Clavorium::OnConnectLinkClick(wxHyperlinkEvent& event)
{
    SetFullDisplay(false);
    MoveToAnchor();
    OpenInBrowser(this, event.GetURL());
}

void Clavorium::OnAutoConnectClick(wxCommandEvent&)
{
    Run.Settings().AutoConnect = Steps->AutoConnectCheck->GetValue();
    ApplyAutoConnectLabels();
    Steps->Panel->Fit();
    Fit();
    Layout();
    HideActionSteps();
    try {
        Run.Database().SetParameter(WorkingDatabase::Parameter::AutoConnect,
                                    Run.Settings().AutoConnectText());
    } catch (const wxSQLite3Exception&) {
        ReportUpdateFailure();
    }
    MoveToAnchor();
}
