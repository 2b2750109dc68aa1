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

wxString OpeningOtherText()
{
    return _("Opening what another computer saved...");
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
    // Runs on the prompt's worker. It only reads Session, which the main
    // thread leaves alone meanwhile: the merge and the red box wait for modal
    // windows to close.
    dtx.Verify = [&](const wxString& typed) {
        if (probe.UnlockLike(Session, {typed}) == SessionProblem::WrongPassword) {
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
    Session.RememberKeyOf(probe);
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

std::vector<wxString> Clavorium::PasswordsToTry() const
{
    // The password of this run first: it may have been changed since the file was opened.
    std::vector<wxString> passwords{ApplicationPassword};
    passwords.insert(passwords.end(), OtherPasswords.begin(), OtherPasswords.end());
    return passwords;
}

SaveOutcome Clavorium::SaveNow(bool unattended)
{
    SaveRequest request = CurrentSaveRequest();
    request.Unattended = unattended;
    request.BesideCopy = BesideCopy;
    request.Passwords = PasswordsToTry();
    while (true) {
        SaveOutcome outcome = SaveLocalAppData(request);
        switch (outcome.Status) {
            case SaveResult::NeedsPassword:
                if (const auto typed = AskOtherPassword(
                        Session.Path(),
                        _("Password of Clavorium.ini as another computer saved it"))) {
                    OtherPasswords.push_back(*typed);
                    request.Passwords.push_back(*typed);
                } else {
                    request.Unattended = true;  // nothing is written over: it goes beside
                }
                continue;
            case SaveResult::CannotMerge:
                request.Unattended = true;
                continue;
            case SaveResult::NeedsConsent:
                if (unattended) {
                    request.Unattended = true;  // asked when somebody is there
                } else if (AgreesToMerge(Session.Path(), outcome.Asked)) {
                    Session.AgreeToMerge(outcome.Digest);
                } else {
                    Session.RefuseToMerge(outcome.Digest);
                }
                continue;
            case SaveResult::WrittenBeside:
                // Later saves try the file again, and go beside it again
                // into this same copy, which the merge leaves alone.
                BesideCopy = outcome.ConflictCopy;
                SkippedCopies.insert(BesideCopy);
                if (!unattended) {
                    ShowMessage(this,
                                wxString::Format(_("Clavorium.ini was changed elsewhere and could "
                                                   "not be merged. The data of this run was saved "
                                                   "beside it, as %s; it is merged at the next "
                                                   "start."),
                                                 wxFileName(outcome.ConflictCopy).GetFullName()));
                }
                return outcome;
            case SaveResult::Written:
                if (outcome.Merged) {
                    TakeMerged(*outcome.Merged, outcome.Summary);
                }
                // All they held is in the file now.
                if (!BesideCopy.empty()) {
                    CopiesAwaitingSave.push_back(BesideCopy);
                    BesideCopy.clear();
                }
                for (const wxString& path : CopiesAwaitingSave) {
                    wxRemoveFile(path);
                    SkippedCopies.erase(path);
                }
                CopiesAwaitingSave.clear();
                return outcome;
            default:
                return outcome;
        }
    }
}

void Clavorium::TakeMerged(const DataFileSnapshot& merged, const MergeSummary& summary)
{
    WorkingDb.Replace(merged);
    const long fontSize = FontSize;
    TakeParameters(merged.Parameters);
    if (FontSize != fontSize) {
        WindowFont.SetPointSize(static_cast<int>(FontSize));
        ApplyFontRecursively(this, WindowFont);
    }
    KnownLoginIds = merged.LoginIds;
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
    if (ReadOnlyRun || DataFileRefused || FolderWatcher ||
        wxEventLoopBase::GetActive() == nullptr) {
        return;
    }
    FolderWatcher = std::make_unique<wxFileSystemWatcher>();
    FolderWatcher->SetOwner(this);
    Bind(wxEVT_FSWATCHER, &Clavorium::OnDataFolderChanged, this);
    FolderWatcher->Add(wxFileName::DirName(wxFileName(Session.Path()).GetPath()),
                       wxFSW_EVENT_CREATE | wxFSW_EVENT_MODIFY | wxFSW_EVENT_RENAME);
    MergeTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &Clavorium::OnMergeTimer, this, MergeTimer.GetId());
}

void Clavorium::OnDataFolderChanged(wxFileSystemWatcherEvent& event)
{
    const wxString name =
        (event.GetChangeType() == wxFSW_EVENT_RENAME ? event.GetNewPath() : event.GetPath())
            .GetFullName();
    if (name != wxFileName(Session.Path()).GetFullName() && !IsConflictCopyName(name)) {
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
    if (!MaySave()) {
        return;
    }
    // A dialog may be working on the database: merge when it has closed.
    if (ModalWindowOpen() || MergeRunning) {
        MergeTimer.StartOnce(500);
        return;
    }
    MergeRunning = true;
    try {
        MergeDataFile();
        MergeConflictCopies(mayAsk);
    } catch (const wxSQLite3Exception&) {
        ShowChangesNotice(_("The changes from another computer could not be taken in."));
    }
    MergeRunning = false;
}

void Clavorium::MergeDataFile()
{
    // Nothing is asked here: nobody may be there, and a question would hold
    // the red box, and the data on screen, until somebody came.
    if (!Session.ChangedOnDisk()) {
        return;  // as last read or written: no snapshot of every site for nothing
    }
    const DataFileSnapshot ours = WorkingDb.Snapshot();
    // Opened only with the key this run holds: a file sealed with another
    // salt needs a key of its own, and no derivation runs while the red box
    // counts down. The save derives it.
    DataSession::ChangeCheck check = Session.MergeChanges(ours, PasswordsToTry(), false);
    switch (check.Status) {
        case DataSession::ChangeCheck::Result::Merged:
            TakeMerged(check.Merged, check.Summary);
            if (check.SectionIgnored) {
                ShowChangesNotice(GetChangesNotice() + "\n" +
                                  _("The change moments of Clavorium.ini could not be read; its "
                                    "sites were taken as an earlier version wrote them."));
            }
            break;
        case DataSession::ChangeCheck::Result::NeedsPassword:
            ShowChangesNotice(
                _("Clavorium.ini was saved on another computer under another "
                  "password; it is asked for when Clavorium closes."));
            break;
        case DataSession::ChangeCheck::Result::Deferred:
            ShowChangesNotice(
                _("Clavorium.ini was saved on another computer, sealed anew; "
                  "it is merged when Clavorium saves."));
            break;
        case DataSession::ChangeCheck::Result::NeedsConsent:
            ShowChangesNotice(
                check.Asked == Consent::Unprotected
                    ? _("Clavorium.ini was replaced by a copy that is not protected by a "
                        "password; you are asked about it when Clavorium closes.")
                    : _("Clavorium.ini was replaced by a copy that asks for more memory and time "
                        "to open; you are asked about it when Clavorium closes."));
            break;
        case DataSession::ChangeCheck::Result::CannotMerge:
        case DataSession::ChangeCheck::Result::Failed:
            ShowChangesNotice(
                _("Clavorium.ini was changed elsewhere and cannot be read; it is "
                  "left as it is until the next save."));
            break;
        case DataSession::ChangeCheck::Result::Unchanged:
            break;
    }
}

SessionProblem Clavorium::UnlockCopy(DataSession& copy, bool mayDerive)
{
    const std::vector<wxString> passwords = PasswordsToTry();
    if (!mayDerive) {
        copy.DeriveNothing();
        return copy.UnlockLike(Session, passwords);
    }
    SessionProblem opened = SessionProblem::WrongPassword;
    RunWhileWorking(this, OpeningOtherText(),
                    [&] { opened = copy.UnlockLike(Session, passwords); });
    return opened;
}

void Clavorium::MergeConflictCopies(bool mayAsk)
{
    std::vector<wxString> copies;
    for (const wxString& path : FindConflictCopies(Session.Path())) {
        if (SkippedCopies.count(path) == 0) {
            copies.push_back(path);
        }
    }
    if (copies.empty()) {
        return;
    }
    std::vector<wxString> merged;
    MergeSummary total;
    DataFileSnapshot ours = WorkingDb.Snapshot();
    for (const wxString& path : copies) {
        DataSession copy(path);
        SessionProblem opened = copy.Open();
        // A classic copy is read whole by Open, and merged though refused
        // for two sites of one name: asked about either way.
        const bool read = opened == SessionProblem::None || copy.HasContent();
        const Consent asked = !read ? Consent::None
                              : !MergesWithoutAsking(Session.SaveLayout(), copy.FileLayout())
                                  ? Consent::Unprotected
                              : copy.CostsAbove(Session) ? Consent::Costly
                                                         : Consent::None;
        if (asked != Consent::None && !mayAsk) {
            SkippedCopies.insert(path);
            ShowChangesNotice(wxString::Format(_("You are asked about the conflict copy %s at the "
                                                 "next start."),
                                               wxFileName(path).GetFullName()));
            continue;
        }
        if (asked != Consent::None) {
            // Asked once in a run: either way it is not asked again.
            SkippedCopies.insert(path);
            if (!AgreesToMerge(path, asked)) {
                ShowChangesNotice(wxString::Format(_("The conflict copy %s was left in place: "
                                                     "nothing of it was merged."),
                                                   wxFileName(path).GetFullName()));
                continue;
            }
            copy.AllowHigherCosts();
        }
        if (opened == SessionProblem::None) {
            opened = UnlockCopy(copy, mayAsk);
        }
        if (opened == SessionProblem::Deferred) {
            SkippedCopies.insert(path);
            ShowChangesNotice(wxString::Format(_("The conflict copy %s is merged at the next "
                                                 "start: it needs a key of its own."),
                                               wxFileName(path).GetFullName()));
            continue;
        }
        if (opened == SessionProblem::WrongPassword && !mayAsk) {
            // Asked at the next start, when somebody is there.
            SkippedCopies.insert(path);
            ShowChangesNotice(wxString::Format(_("The conflict copy %s has another password; "
                                                 "it is merged at the next start."),
                                               wxFileName(path).GetFullName()));
            continue;
        }
        if (opened == SessionProblem::WrongPassword) {
            const auto typed =
                AskOtherPassword(path,
                                 wxString::Format(_("Password of the conflict copy %s"),
                                                  wxFileName(path).GetFullName()),
                                 &copy);
            if (typed) {
                OtherPasswords.push_back(*typed);
                opened = copy.HasContent() ? (copy.Check().Loadable() ? SessionProblem::None
                                                                      : SessionProblem::Refused)
                                           : copy.Problem();
            } else {
                SkippedCopies.insert(path);
                ShowChangesNotice(wxString::Format(_("The conflict copy %s was left in place: "
                                                     "its password was not given."),
                                                   wxFileName(path).GetFullName()));
                continue;
            }
        }
        const bool readable = opened == SessionProblem::None ||
                              (opened == SessionProblem::Refused && copy.HasContent() &&
                               copy.File().Verdict == DataFileVerdict::Ok);
        if (!readable) {
            SkippedCopies.insert(path);
            ShowChangesNotice(wxString::Format(_("The conflict copy %s cannot be read; it was "
                                                 "left in place."),
                                               wxFileName(path).GetFullName()));
            continue;
        }
        DataFileSnapshot theirs = SnapshotOf(copy.File());
        KeepOnlyWhatMayBeTaken(ours, Session.SaveLayout(), theirs, copy.FileLayout());
        const Admission admitted = Admit(ours, theirs, Moments::NowMilliseconds());
        const DataFileSnapshot result = MergeSnapshots(ours, theirs);
        if (!WhyNotWritable(result).empty()) {
            SkippedCopies.insert(path);
            ShowChangesNotice(wxString::Format(_("The conflict copy %s cannot be merged: the "
                                                 "result could not be saved. It was left in "
                                                 "place."),
                                               wxFileName(path).GetFullName()));
            continue;
        }
        // A sealed copy's sites are never written classic.
        Session.SetSaveLayout(MergedLayout(Session.SaveLayout(), copy.FileLayout()));
        const MergeSummary summary = Summarise(ours, result);
        total.WrongClocks.insert(total.WrongClocks.end(), admitted.WrongClocks.begin(),
                                 admitted.WrongClocks.end());
        total.Added += summary.Added;
        total.Changed += summary.Changed;
        total.ChangedApart.insert(total.ChangedApart.end(), summary.ChangedApart.begin(),
                                  summary.ChangedApart.end());
        total.KeptAfterRemoval.insert(total.KeptAfterRemoval.end(),
                                      summary.KeptAfterRemoval.begin(),
                                      summary.KeptAfterRemoval.end());
        total.Removed += summary.Removed;
        total.PasswordTaken = total.PasswordTaken || summary.PasswordTaken;
        ours = result;
        merged.push_back(path);
    }
    if (merged.empty()) {
        return;
    }
    TakeMerged(ours, total);
    // A copy goes only once what it held is in the saved file; until then it
    // is in the database, and not merged again.
    for (const wxString& path : merged) {
        CopiesAwaitingSave.push_back(path);
        SkippedCopies.insert(path);
    }
    SaveNow(!mayAsk);
}
