// The data folder shared with other computers: saves that merge what another
// computer wrote first, the folder watched while unlocked, conflict copies.
#include "Clavorium.h"

#include "AppPassword.h"
#include "ConflictCopies.h"
#include "ModalWindows.h"
#include "UiHelpers.h"
#include "WipeString.h"
#include "WorkingWindow.h"

#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/fswatcher.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

wxString NoticeText(const MergeSummary& summary)
{
    wxString text;
    if (summary.Added + summary.Changed + summary.Removed > 0) {
        text = wxString::Format(_("Changes from another computer: %zu sites added, %zu changed, "
                                  "%zu removed."),
                                summary.Added, summary.Changed, summary.Removed);
    }
    if (summary.PasswordTaken) {
        text << (text.empty() ? "" : "\n")
             << _("The application password was changed on another computer: from now on "
                  "Clavorium opens with that password.");
    }
    if (!summary.KeptAfterRemoval.empty()) {
        text << (text.empty() ? "" : "\n")
             << _("Removed here but changed on another computer meanwhile, so kept:");
        for (std::size_t i = 0; i < summary.KeptAfterRemoval.size(); ++i) {
            text << (i == 0 ? " " : ", ") << summary.KeptAfterRemoval[i];
        }
    }
    if (!summary.ChangedApart.empty()) {
        // The other value of each is among the site's earlier versions.
        text << (text.empty() ? "" : "\n") << _("Changed on two computers at once:");
        for (std::size_t i = 0; i < summary.ChangedApart.size(); ++i) {
            text << (i == 0 ? " " : ", ") << summary.ChangedApart[i];
        }
    }
    return text;
}

}  // namespace

std::optional<wxString> Clavorium::AskOtherPassword(const wxString& path, const wxString& title,
                                                    DataSession* target)
{
    DataSession opened(path);
    if (target == nullptr && opened.Open() != SessionProblem::None) {
        return std::nullopt;
    }
    DataSession& probe = target != nullptr ? *target : opened;
    // The data file's higher costs were agreed to before its password is asked.
    probe.AllowHigherCosts();
    wxString accepted;
    AppPasswordDTX dtx;
    dtx.Font = GetFont();
    dtx.Mode = AppPasswordDTX::ReferenceMode;
    dtx.Title = title;
    // Runs on the prompt's worker. It only reads Run.Session(), which the main
    // thread leaves alone meanwhile: the merge and the red box wait for modal
    // windows to close.
    dtx.Verify = [&](const wxString& typed) {
        if (probe.UnlockLike(Run.Session(), {typed}) == SessionProblem::WrongPassword) {
            return false;
        }
        accepted = typed;
        return true;
    };
    dtx.WorkingText = _("Opening the file...");
    AppPassword dialog(this, AppPassword::ID, _("App Password"), wxDefaultPosition,
                       wxSize(400, 300));
    dialog.SetDTX(dtx);
    if (dialog.ShowModal() != wxID_OK || accepted.empty()) {
        return std::nullopt;
    }
    // The save that merges this file opens it with the key just derived.
    Run.Session().RememberKeyOf(probe);
    return accepted;
}

bool Clavorium::AgreesToMerge(const wxString& path, Consent asked)
{
    const wxString name = wxFileName(path).GetFullName();
    if (asked == Consent::Costly) {
        return AskYesNo(this, wxString::Format(_("%s asks for more memory and time to open than "
                                                 "Clavorium.ini. Open it and merge it anyway?"),
                                               name));
    }
    return AskYesNo(this,
                    wxString::Format(_("%s is not protected by a password: anybody who can write "
                                       "into the data folder could have written it. Merge its "
                                       "sites anyway?\n\nNothing is taken from its settings or "
                                       "its application password, and Clavorium.ini stays "
                                       "protected by your password."),
                                     name));
}

void Clavorium::ShowMerged(const std::vector<wxString>& loginIds, const MergeSummary& summary)
{
    if (WindowFont.GetPointSize() != Run.Settings().FontSize) {
        WindowFont.SetPointSize(static_cast<int>(Run.Settings().FontSize));
        ApplyFontRecursively(this, WindowFont);
    }
    KnownLoginIds = loginIds;
    if (summary.Any()) {
        RefillSiteList();
        UpdateTitle();
        ShowChangesNotice(NoticeText(summary), summary.ChangedApart);
    }
    TellWrongClocks(summary.WrongClocks);
}

void Clavorium::TellWrongClocks(const std::vector<wxString>& devices)
{
    for (const wxString& device : devices) {
        // Once a run for each computer: its every copy would say it again.
        if (!ClocksToldWrong.insert(device).second) {
            continue;
        }
        const wxString text = wxString::Format(
            _("The clock of the computer %s is more than a day ahead; its changes were dated "
              "by this computer's clock."),
            device);
        const wxString shown = GetChangesNotice();
        ShowChangesNotice(shown.empty() ? text : shown + "\n" + text);
    }
}

void Clavorium::StartWatchingDataFolder()
{
    // The watcher hangs on the running event loop; without one, nothing is watched.
    if (Run.ReadOnly() || Run.Stage() == RunStage::Refused || FolderWatcher ||
        wxEventLoopBase::GetActive() == nullptr) {
        return;
    }
    FolderWatcher = std::make_unique<wxFileSystemWatcher>();
    FolderWatcher->SetOwner(this);
    Bind(wxEVT_FSWATCHER, &Clavorium::OnDataFolderChanged, this);
    FolderWatcher->Add(wxFileName::DirName(wxFileName(Run.Session().Path()).GetPath()),
                       wxFSW_EVENT_CREATE | wxFSW_EVENT_MODIFY | wxFSW_EVENT_RENAME);
    MergeTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &Clavorium::OnMergeTimer, this, MergeTimer.GetId());
}

void Clavorium::OnDataFolderChanged(wxFileSystemWatcherEvent& event)
{
    const wxString name =
        (event.GetChangeType() == wxFSW_EVENT_RENAME ? event.GetNewPath() : event.GetPath())
            .GetFullName();
    if (name != wxFileName(Run.Session().Path()).GetFullName() && !IsConflictCopyName(name)) {
        return;
    }
    // A sync tool writes in several steps: merge once they have settled.
    MergeTimer.StartOnce(300);
}

void Clavorium::OnMergeTimer(wxTimerEvent&)
{
    MergeFromFolder(false);
}

void Clavorium::MergeFromFolder(bool mayAsk)
{
    if (!Run.MaySave()) {
        return;
    }
    // A dialog may be working on the database: merge when it has closed.
    if (ModalWindowOpen() || MergeRunning) {
        MergeTimer.StartOnce(500);
        return;
    }
    MergeRunning = true;
    const MergeReport report = Run.MergeFromFolder(Asker(false), mayAsk);
    for (const MergeReport::Step& step : report.Steps) {
        switch (step.What) {
            case MergeReport::Step::Kind::Notice:
                ShowChangesNotice(step.Text);
                break;
            case MergeReport::Step::Kind::AddLine:
                ShowChangesNotice(GetChangesNotice() + "\n" + step.Text);
                break;
            case MergeReport::Step::Kind::Merged:
                ShowMerged(step.LoginIds, step.Summary);
                break;
        }
    }
    if (report.CopiesMerged) {
        SaveRun(mayAsk ? SaveMode::Attended : SaveMode::Unattended);
    }
    MergeRunning = false;
}
