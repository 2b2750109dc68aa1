/*
 * Shows the check-up's findings in a dialog and runs the breach look-ups started from its buttons.
 * SetData must come before the data transfer, which runs the first check on the database it
 * supplies. Findings is the merged list on screen, row for row, while Breached keeps the last
 * look-up's result apart so that a new check can merge it in again. Both look-ups read the sites
 * afresh through PrepareQuestion and hand their result to TakeBreaches.
 */
#include "PasswordCheckUp.h"

#include "DialogPlacement.h"
#include "HelpPages.h"
#include "UiHelpers.h"
#include "WipeString.h"
#include "WorkingDatabase.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <memory>

namespace {

// Below this many sites the check-up ends before a progress window would show.
constexpr std::size_t kSitesWorthAProgress = 2000;

}  // namespace

// The sizer can set the smallest size only after the controls exist, and centring needs the final
// size, so the order of these calls matters.
PasswordCheckUp::PasswordCheckUp(wxWindow* parent)
{
    // Keeps command events of the dialog's controls from travelling on to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    Create(parent, ID_CHECK_UP, _("Check passwords"), wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxRESIZE_BORDER | wxCLOSE_BOX | wxSYSTEM_MENU | wxTAB_TRAVERSAL);
    CreateControls();
    SetHelpPage(this, helppage::CheckUp);
    GetSizer()->SetSizeHints(this);
    Centre();
}

void PasswordCheckUp::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    Summary = new wxStaticText(this, ID_CHECK_UP_SUMMARY, wxString());
    top->Add(Summary, 0, wxEXPAND | wxALL, 10);
    FindingList = new wxListCtrl(this, ID_CHECK_UP_LIST, wxDefaultPosition, wxSize(700, 320),
                                 wxLC_REPORT | wxLC_SINGLE_SEL);
    FindingList->AppendColumn(_("Finding"), wxLIST_FORMAT_LEFT, 170);
    FindingList->AppendColumn(_("Site"), wxLIST_FORMAT_LEFT, 170);
    FindingList->AppendColumn(_("Details"), wxLIST_FORMAT_LEFT, 340);
    SetAccessibleName(FindingList, _("Findings"));
    // The list alone has a proportion of 1, so it takes the extra height when the dialog is
    // enlarged.
    top->Add(FindingList, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
    // Nothing leaves the machine unless one of these is pressed, each time.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxEXPAND | wxALL, 10);
    row->Add(new wxButton(this, ID_CHECK_UP_ONLINE, _("Look up breaches &online")), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    row->Add(new wxButton(this, ID_CHECK_UP_FILE, _("Look up breaches in a &file...")), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    row->AddStretchSpacer();
    // wxDialog itself closes on wxID_CANCEL, so this button needs no handler here.
    row->Add(new wxButton(this, wxID_CANCEL, _("&Close")), 0, wxALIGN_CENTER_VERTICAL);
    Bind(wxEVT_BUTTON, &PasswordCheckUp::OnOnlineClick, this, ID_CHECK_UP_ONLINE);
    Bind(wxEVT_BUTTON, &PasswordCheckUp::OnFileClick, this, ID_CHECK_UP_FILE);
    FindingList->Bind(wxEVT_LIST_ITEM_ACTIVATED, &PasswordCheckUp::OnRowActivated, this);
}

// wxWidgets calls this as the dialog is initialised for showing. The font goes first because
// RunCheckUp ends by measuring the column widths with it.
bool PasswordCheckUp::TransferDataToWindow()
{
    if (Data.Font.IsOk()) {
        ApplyFontWithinScreen(this, Data.Font);
    }
    RunCheckUp();
    return wxDialog::TransferDataToWindow();
}

// Reads the sites anew on every call, so a change saved through OpenRow is seen. If reading fails,
// the list stays as it was.
void PasswordCheckUp::RunCheckUp()
{
    std::vector<SiteRecord> sites;
    try {
        sites = Data.Database->SitesForSaving();
    } catch (const wxSQLite3Exception&) {
        ShowMessage(this, _("The sites could not be read."));
        return;
    }
    CheckUpOptions options;
    std::unique_ptr<wxProgressDialog> progress;
    if (sites.size() >= kSitesWorthAProgress) {
        progress = std::make_unique<wxProgressDialog>(
            _("Check passwords"), _("Checking the passwords..."), static_cast<int>(sites.size()),
            this, wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE);
        // Update returns false once the user aborts, and CheckPasswords takes that as a cancel.
        // The bar's maximum is the number of sites, matching the count passed in.
        options.Progress = [&progress](std::size_t done, std::size_t) {
            return progress->Update(static_cast<int>(done));
        };
    }
    const CheckUpReport report = CheckPasswords(SitesToCheck(sites), options);
    // The wiping must wait until the check is over, because the checked sites point into these
    // records. The report holds site names and details of its own, so it stays usable afterwards.
    for (SiteRecord& site : sites) {
        WipeString(site.UserPassword);
    }
    // Takes the progress window down before the results are shown; it does nothing when none was
    // made.
    progress.reset();
    // A cancelled run leaves the earlier findings in place, as its own are incomplete.
    if (!report.Cancelled) {
        Findings = report.Findings;
        // CheckPasswords yields no Breached findings, so those of the last look-up are added again
        // and the whole list is sorted once more.
        Findings.insert(Findings.end(), Breached.begin(), Breached.end());
        SortFindings(Findings);
    }
    ShowFindings();
}

// Rebuilds the rows in the order of Findings, so a row number is also an index into it. OpenRow
// depends on this, so the list must not be sorted or filtered on its own.
void PasswordCheckUp::ShowFindings()
{
    FindingList->DeleteAllItems();
    for (const Finding& finding : Findings) {
        const long row =
            FindingList->InsertItem(FindingList->GetItemCount(), FindingKindWords(finding.Kind));
        FindingList->SetItem(row, 1, finding.Site);
        FindingList->SetItem(row, 2, FindingDetail(finding));
    }
    Summary->SetLabel(Findings.empty()
                          ? _("No weak, reused, empty, unencrypted or old password was found.")
                          : wxString::Format(_("Findings: %zu. The most serious come first; "
                                               "open a row to change its site."),
                                             Findings.size()));
    FitColumns();
    Layout();
}

// Measures twice and keeps the larger: a heading of 120 pixels over texts of 90 gives 120. With no
// rows, the heading's width stands.
void PasswordCheckUp::FitColumns()
{
    // As wide as the widest of the heading and the texts, in the font shown.
    for (int column = 0; column < FindingList->GetColumnCount(); ++column) {
        FindingList->SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
        const int heading = FindingList->GetColumnWidth(column);
        if (FindingList->GetItemCount() > 0) {
            FindingList->SetColumnWidth(column, wxLIST_AUTOSIZE);
        }
        FindingList->SetColumnWidth(column, std::max(heading, FindingList->GetColumnWidth(column)));
    }
}

// Ignores a row outside the list and does nothing when no OpenSite was supplied. The check runs
// again only if the site was saved; it can replace Findings, so row may mean another site
// afterwards.
void PasswordCheckUp::OpenRow(long row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= Findings.size() || !Data.OpenSite) {
        return;
    }
    if (Data.OpenSite(Findings[static_cast<std::size_t>(row)].Site)) {
        RunCheckUp();
    }
}

void PasswordCheckUp::OnRowActivated(wxListEvent& event)
{
    OpenRow(event.GetIndex());
}

// Earlier Breached findings are removed first, or a second look-up would list them twice. An empty
// result therefore clears them, and the other kinds stay untouched.
void PasswordCheckUp::TakeBreaches(std::vector<Finding> breached)
{
    Breached = std::move(breached);
    Findings.erase(std::remove_if(Findings.begin(), Findings.end(),
                                  [](const Finding& f) { return f.Kind == FindingKind::Breached; }),
                   Findings.end());
    Findings.insert(Findings.end(), Breached.begin(), Breached.end());
    SortFindings(Findings);
    ShowFindings();
}

// On failure the user has already been told and question is left unchanged, so callers simply
// return.
bool PasswordCheckUp::PrepareQuestion(BreachQuestion& question)
{
    std::vector<SiteRecord> sites;
    try {
        sites = Data.Database->SitesForSaving();
    } catch (const wxSQLite3Exception&) {
        ShowMessage(this, _("The sites could not be read."));
        return false;
    }
    question = AskAbout(SitesToCheck(sites));
    // The hashes are made by now, so the passwords read for them can be wiped before the look-up
    // begins.
    for (SiteRecord& site : sites) {
        WipeString(site.UserPassword);
    }
    return true;
}

void PasswordCheckUp::OnOnlineClick(wxCommandEvent& WXUNUSED(event))
{
    // Checked before any password is read, so a build without the service stops here.
    if (Data.Breaches.RangeUrl.empty()) {
        ShowMessage(this, _("This build of Clavorium has no breached-password service."));
        return;
    }
    BreachQuestion question;
    if (!PrepareQuestion(question)) {
        return;
    }
    // The maximum is the number of prefixes, since LookUpOnline sends one request for each and
    // counts in the same unit.
    wxProgressDialog progress(_("Check passwords"), _("Looking up breached passwords..."),
                              static_cast<int>(question.ByPrefix.size()), this,
                              wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE);
    OnlineLookUp lookUp =
        LookUpOnline(question, Data.Breaches, [&progress](std::size_t done, std::size_t) {
            return progress.Update(static_cast<int>(done));
        });
    // Hidden before the outcome is handled, so the progress window does not stand in the way of a
    // message.
    progress.Hide();
    switch (lookUp.Outcome) {
        case OnlineLookUp::Status::Done:
            TakeBreaches(std::move(lookUp.Findings));
            break;
        case OnlineLookUp::Status::Failed:
            ShowMessage(this, _("The breached-password service could not be reached; nothing "
                                "was changed."));
            break;
        case OnlineLookUp::Status::Cancelled:
            break;  // the findings stay as they were
    }
}

void PasswordCheckUp::OnFileClick(wxCommandEvent& WXUNUSED(event))
{
    wxString path;
    // A supplied chooser replaces the file dialog. Either way an empty path means the user
    // cancelled.
    if (Data.ChooseBreachFile) {
        path = Data.ChooseBreachFile();
    } else {
        wxFileDialog chooser(this, _("Choose a file of breached password hashes"), wxString(),
                             wxString(), _("Text files (*.txt)|*.txt|All files|*"),
                             wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (chooser.ShowModal() == wxID_OK) {
            path = chooser.GetPath();
        }
    }
    if (path.empty()) {
        return;
    }
    // Opened before the question is prepared, so an unreadable file ends the look-up without the
    // passwords being read.
    PwnedFile file(path);
    if (!file.IsOpen()) {
        ShowMessage(this, _("The file could not be read."));
        return;
    }
    BreachQuestion question;
    if (!PrepareQuestion(question)) {
        return;
    }
    // Counts hashes, not sites: two sites with the same password add one step to the bar.
    wxProgressDialog progress(_("Check passwords"), _("Looking up breached passwords..."),
                              static_cast<int>(question.Hashes()), this,
                              wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE);
    auto breached = FileFindings(question, file, [&progress](std::size_t done, std::size_t) {
        return progress.Update(static_cast<int>(done));
    });
    // Reaching the maximum makes the window hide itself under wxPD_AUTO_HIDE, also when the
    // look-up stopped early.
    progress.Update(static_cast<int>(question.Hashes()));
    // Empty after a cancel, and then the findings shown stay as they were. A finished look-up
    // without hits holds an empty list instead, which clears the earlier Breached rows.
    if (breached) {
        TakeBreaches(std::move(*breached));
    }
}
