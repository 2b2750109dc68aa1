// Synchronisation with a reference folder: the layout it runs in, the choice
// of the folder, the merge and its report.
#include "Clavorium.h"

#include "GuestFile.h"
#include "Merge.h"
#include "SiteListView.h"
#include "SyncReport.h"
#include "UiHelpers.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The path with every symbolic link resolved, so two names of one folder compare equal.
wxString ResolvedPath(const wxString& path)
{
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.fn_str(), nullptr),
                                                               &std::free);
    if (resolved) {
        return wxString(resolved.get(), *wxConvFileName);
    }
    wxFileName name = wxFileName::DirName(path);
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_TILDE);
    return name.GetPath();
}

// Wide enough for the whole path up to most pixels; past that the end, which
// tells two folders apart, stays in view.
void ShowFolder(wxTextCtrl* field, const wxString& folder, int most)
{
    constexpr int Least = 150;
    constexpr int Padding = 24;  // the entry's frame and inner margins
    field->SetValue(folder);
    field->SetToolTip(folder);
    const int wanted = field->GetTextExtent(folder).x + Padding;
    field->SetMinSize(wxSize(std::max(Least, most > 0 ? std::min(wanted, most) : wanted), -1));
    field->SetInsertionPointEnd();
    field->ShowPosition(field->GetLastPosition());
}

}  // namespace

namespace {

// The windows of a sizer, nested ones included.
void CollectWindows(wxSizer* sizer, std::vector<wxWindow*>& windows)
{
    for (wxSizerItem* item : sizer->GetChildren()) {
        if (item->IsWindow()) {
            windows.push_back(item->GetWindow());
        } else if (item->IsSizer()) {
            CollectWindows(item->GetSizer(), windows);
        }
    }
}

// The label above the list and the folder fields with their captions.
std::vector<wxWindow*> SyncOnlyWindows(wxWindow* label, std::initializer_list<wxWindow*> fields)
{
    std::vector<wxWindow*> windows{label};
    for (wxWindow* field : fields) {
        CollectWindows(field->GetContainingSizer(), windows);
    }
    return windows;
}

}  // namespace

void Clavorium::SetNormalLayout(bool show)
{
    for (wxSizer* group :
         {Commands->Grid, Steps->LoginIdGroup, ActionsGroup, Commands->FontRow, SiteButtons->Row}) {
        TopSizer->Show(group, show, true);
    }
    HideWhatACopyLacks();
    TopSizer->Show(SyncFields->LocalLabel, !show, true);
    for (wxWindow* field :
         std::initializer_list<wxWindow*>{SyncFields->LocalInfo, SyncFields->ReferenceInfo}) {
        TopSizer->Show(field->GetContainingSizer(), !show, true);  // with its caption
    }
    // "Full display" lives in the hidden "Actions" box: shown alone it would
    // stand at its old place and hold the window at its full size.
    Commands->FullDisplay->Hide();
    // Measured while hidden, under another font: measure again.
    for (wxWindow* control : SyncOnlyWindows(SyncFields->LocalLabel,
                                             {SyncFields->LocalInfo, SyncFields->ReferenceInfo})) {
        control->InvalidateBestSize();
    }
    SiteList->InvalidateBestSize();
    if (!show) {
        Syncing.LettersShownBefore = LettersButton->IsShown();
    }
    TopSizer->Show(LettersButton, show && Syncing.LettersShownBefore, true);
    TopSizer->Show(FindField, show, true);
    Layout();
    Fit();
    // GTK measures a control just shown only once it is restyled: measure
    // and fit again then.
    CallAfter([this] {
        for (wxWindow* control : SyncOnlyWindows(
                 SyncFields->LocalLabel, {SyncFields->LocalInfo, SyncFields->ReferenceInfo})) {
            control->InvalidateBestSize();
        }
        Layout();
        Fit();
        MoveToAnchor();
    });
}

void Clavorium::OnSync(wxCommandEvent&)
{
    for (auto* list : {&Syncing.AddedSites, &Syncing.ModifiedSites, &Syncing.LocalOnlySites,
                       &Syncing.DeletedSites, &SiteNames, &Syncing.SiteTimeStamps}) {
        list->clear();
    }
    SiteList->SetLines({});
    Refresh();
    Update();

    try {
        for (auto& [name, stamp] : Run.Database().SitesForComparison()) {
            SiteNames.push_back(std::move(name));
            Syncing.SiteTimeStamps.push_back(std::move(stamp));
        }
    } catch (const wxSQLite3Exception&) {
        ReportUpdateFailure();
        RefillSiteList();
        return;
    }
    SiteList->SetLines(SiteNames);

    ShutdownTimer.Stop();
    SetNormalLayout(false);
    Steps->AutoConnectCheck->Hide();
    SetAccessibleName(SyncFields->LocalInfo, _("Local data folder"));
    SetAccessibleName(SyncFields->ReferenceInfo, _("Reference data folder"));
    ShowFolder(SyncFields->LocalInfo, Run.DataFolder(), WorkAreaWidth / 3);
    SyncFields->ReferenceInfo->Clear();
    SyncFields->ReferenceInfo->UnsetToolTip();
    Layout();
    Fit();
    MoveToAnchor();
    Refresh();
    Update();

    if (!ChooseReferenceFile()) {
        return;
    }

    const std::vector<wxString> loginIdsBefore = KnownLoginIds;
    bool loaded = false;
    bool kept = true;
    ApplyOutcome applied;
    try {
        // One run changes the working database as a whole or not at all.
        Transaction run(Run.Database());
        loaded = LoadDataFile(_("Reference folder password"), Syncing.ReferenceFilePath,
                              ReferenceMode, &Syncing.Reference);
        if (loaded) {
            applied = CompareAndApply();
        }
        // The report comes before the commit, so that its Cancel keeps nothing.
        if (applied.Applied && !IdenticalSets()) {
            kept = RunSyncReport();
        }
        if (applied.Applied && kept) {
            run.Commit();
        }
    } catch (const wxSQLite3Exception&) {
        applied.Applied = false;
    }
    if (applied.Applied && !kept) {
        KnownLoginIds = loginIdsBefore;
        Syncing.DeletedSites.clear();
        EndSync(false);
        return;
    }
    if (!applied.Applied) {
        KnownLoginIds = loginIdsBefore;
        if (applied.FailedSite.empty()) {
            ReportUpdateFailure();
        } else {
            ShowMessage(this, "Sync failed with " + applied.FailedSite);
        }
        EndSync(false);
        return;
    }

    if (loaded && IdenticalSets()) {
        ShowMessage(this, "The two sets are identical");
    }
    EndSync(true);
}

// Steps up to the reference file's path. False when the run ended there.
bool Clavorium::ChooseReferenceFile()
{
    GuestFileDTX dtx;
    GuestFile chooser(this);
    chooser.SetDTX(dtx);
    if (chooser.ShowModal() != wxID_OK) {
        EndSync(true);
        return false;
    }
    const wxString folder = chooser.GetDTX().FolderPath;
    Syncing.ReferenceFilePath = wxFileName(folder, "Clavorium.ini").GetFullPath();
    if (!wxFileExists(Syncing.ReferenceFilePath)) {
        ShowMessage(this, "File 'Clavorium.ini' does not exist in selected folder");
        EndSync(false);
        return false;
    }
    // Merging the data file with itself would only rewrite it.
    if (ResolvedPath(folder) == ResolvedPath(Run.DataFolder())) {
        ShowMessage(this, _("The reference folder is this program's own data folder."));
        EndSync(false);
        return false;
    }
    if (wxFileName::GetSize(Syncing.ReferenceFilePath) == 0) {
        ShowMessage(this, "File 'Clavorium.ini' in selected folder is empty");
        EndSync(true);
        return false;
    }
    ShowFolder(SyncFields->ReferenceInfo, folder, WorkAreaWidth / 3);
    Layout();
    Fit();
    MoveToAnchor();
    return true;
}

// Inside the run's transaction; on failure nothing of the plan is kept.
ApplyOutcome Clavorium::CompareAndApply()
{
    MergePlan plan = PlanMerge(SiteNames, Syncing.SiteTimeStamps, Syncing.Reference,
                               Run.Database().SiteMoments());
    const ApplyOutcome outcome = ApplyMerge(Run.Database(), Syncing.Reference, plan);
    if (!outcome.Applied) {
        return outcome;
    }
    Syncing.AddedSites = std::move(plan.AddedSites);
    Syncing.ModifiedSites = std::move(plan.ModifiedSites);
    Syncing.LocalOnlySites = std::move(plan.LocalOnlySites);
    SiteNames.insert(SiteNames.end(), Syncing.AddedSites.begin(), Syncing.AddedSites.end());
    return outcome;
}

bool Clavorium::IdenticalSets() const
{
    return Syncing.AddedSites.empty() && Syncing.ModifiedSites.empty() &&
           Syncing.LocalOnlySites.empty();
}

bool Clavorium::RunSyncReport()
{
    SyncReportDTX dtx;
    dtx.AddedSites = &Syncing.AddedSites;
    dtx.DisplayFont = GetFont();
    dtx.Database = &Run.Database();
    dtx.LocalOnlySites = &Syncing.LocalOnlySites;
    dtx.DeletedSites = &Syncing.DeletedSites;
    dtx.ModifiedSites = &Syncing.ModifiedSites;
    SyncReport report(this);
    report.SetDTX(dtx);
    return report.ShowModal() == wxID_OK;
}

// Every way out of a synchronisation: the data file written when asked (and
// allowed), the site list as a refill leaves it, the normal layout and a full
// red box.
void Clavorium::EndSync(bool save)
{
    // The reference's passwords are in the working database now, or refused:
    // no copy is kept for the rest of the run.
    Syncing.Reference = ReferenceLists{};
    // First, so that nothing slow stands between the merge and the disk.
    if (save && Run.MaySave()) {
        // A failure is reported through the error log, as at close; the
        // working database keeps everything for the next save.
        SaveRun(SaveMode::Attended).Outcome;
    }
    SetNormalLayout(true);
    // One refill, whichever way the run ended: the working database holds the
    // merge and lacks what the report deleted, and the sync layout's plain
    // alphabetical listing gives way to the frequent sites and the letters.
    RefillSiteList();
    Steps->AutoConnectCheck->Show();
    Layout();
    Fit();
    MoveToAnchor();
    UpdateTitle();  // the list was rebuilt either way
    RestartShutdownCountdown();
}
