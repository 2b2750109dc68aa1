#include "DataRun.h"

#include "ConflictCopies.h"
#include "CopyTrust.h"
#include "FolderLayout.h"
#include "Loader.h"
#include "PrivateFiles.h"
#include "SecretBytes.h"
#include "SnapshotMerge.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <future>

namespace {

// A password overwritten where it lies, then emptied.
void Wipe(wxString& text)
{
    if (!text.empty()) {
        WipeMemory(const_cast<wchar_t*>(text.wc_str()), text.length() * sizeof(wchar_t));
    }
    text.clear();
}

bool MakeFolder(const wxString& folder)
{
    return wxDirExists(folder) || wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
}

// A sealed plaintext from this length on is opened in two steps; below it,
// the whole parse takes no longer than a frame or two.
constexpr std::size_t EarlyListFrom = 1u << 20;

}  // namespace

DataRun::~DataRun()
{
    if (Settling.valid()) {
        Settling.wait();
    }
    if (Parsing.valid()) {
        Parsing.wait();
    }
    if (Outline) {
        Wipe(Outline->Header.ApplicationPassword);
    }
    ForgetPasswords();
}

void DataRun::Settle() const
{
    if (Settling.valid()) {
        Settling.get();
    }
}

bool DataRun::UnlockAndReadAhead(const wxString& typed)
{
    Settle();
    if (Parsing.valid()) {
        return typed == Outline->Header.ApplicationPassword;  // opened; being parsed
    }
    const bool opened = Data.HasContent();
    const SessionProblem unlocked = Data.UnlockKeepingText(typed);
    if (unlocked == SessionProblem::WrongPassword) {
        return false;
    }
    if (opened || unlocked != SessionProblem::None) {
        return true;  // told once the prompt is gone
    }
    if (Data.KeptText().size() < EarlyListFrom) {
        Data.ParseKept();
        return true;
    }
    Parsing = std::async(std::launch::async, [this] { return Data.ParseKept(); });
    Outline = OutlineDataFileText(Data.KeptText());
    if (!Outline) {
        Parsing.get();  // judged by the whole parse alone, as a short file is
        return true;
    }
    Outline->Header.ApplicationPassword = typed;
    return true;
}

void DataRun::ChooseFolders(const wxString& executablePath)
{
    Settle();
    wxString xdgDataHome;
    wxGetEnv("XDG_DATA_HOME", &xdgDataHome);
    const FolderLayout layout = ChooseFolderLayout(
        Platform::Linux,
        {executablePath, xdgDataHome, wxGetHomeDir(), MountPointOf(executablePath)});
    Folder = layout.DataFolder;
    Portable = layout.PortableCopy;
    if (!layout.ParentToCreate.empty() && !MakeFolder(layout.ParentToCreate)) {
        wxLogError(_("Directory '%s' couldn't be created"), layout.ParentToCreate);
    }
    // The folder holds the data file and its temporaries: its owner's alone.
    if (layout.CreateDataFolder && !MakePrivateFolder(Folder)) {
        wxLogError(_("Directory '%s' couldn't be created"), Folder);
    } else {
        TightenOwnFolder(Folder);
    }
    Data = DataSession(wxFileName(Folder, "Clavorium.ini").GetFullPath());
    LegacyDatabase = wxFileName(Folder, "Clavorium.db").GetFullPath();
}

void DataRun::UseDataFile(const wxString& path)
{
    Settle();
    Folder = wxFileName(path).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
    Data = DataSession(path);
    LegacyDatabase = wxFileName(Folder, "Clavorium.db").GetFullPath();
}

bool DataRun::LockFolder()
{
    Settle();
    // Keyed by the folder's real path: every path to it, links included, meets it.
    Lock = std::make_unique<DataFolderLock>(LockFolderFor(Data.Path()));
    return Lock->Held();
}

bool DataRun::ReadOnly() const
{
    return Lock != nullptr && Lock->Status() == DataFolderLock::State::ReadOnly;
}

ParametersText DataRun::CurrentParameters(const wxString& appVersion, const wxString& today) const
{
    ParametersText p;
    p.FileVersion = FileVersion;
    p.AppVersion = appVersion;
    p.ApplicationPassword = Password;
    Values.IntoParameters(p);
    p.PreferredLastUpdate = today.Mid(5, 2);
    return p;
}

void DataRun::TakeParameters(const ParametersText& row)
{
    FileVersion = row.FileVersion;
    Password = row.ApplicationPassword;
    // The desktop's two are taken once the data is in, and from the settings
    // window: a header does not hold them.
    const RunSettings kept = Values;
    Values = RunSettings(row);
    Values.CloseWithDesktop = kept.CloseWithDesktop;
    Values.TypeEndsWithReturn = kept.TypeEndsWithReturn;
}

void DataRun::TakeDesktopSettings()
{
    if (const auto row = Db.ReadParameters()) {
        const RunSettings stored(*row);
        Values.CloseWithDesktop = stored.CloseWithDesktop;
        Values.TypeEndsWithReturn = stored.TypeEndsWithReturn;
    }
}

void DataRun::InsertFileParameters(ParametersText parameters)
{
    Settle();
    const DataFileHeader& header = Data.File().Header;
    parameters.Changed = header.ParametersChanged;
    TakeSettingMoments(parameters, header);
    if (parameters.ApplicationPassword != header.ApplicationPassword) {
        // Changed at the prompt: a change like any other.
        Db.Changes().Observe(parameters.Changed);
        parameters.Changed = Db.Changes().NextMoment();
        parameters.Stamps["ApplicationPassword"] = {parameters.Changed, Db.Changes().Device()};
    }
    Db.InsertParameters(parameters);
}

std::vector<wxString> DataRun::Fill(ParametersText parameters,
                                    const std::function<void()>& alongside,
                                    std::function<void()> released)
{
    Settle();
    std::vector<wxString> loginIds;
    const DataFileHeader& header = Data.File().Header;
    if (header.HasLoginIds) {
        loginIds = InsertLoginIds(Db, header);
    }
    InsertFileParameters(std::move(parameters));
    // Both only read the records: the merge's base is worked out beside the insert.
    std::future<void> base = std::async(std::launch::async, [this] { Data.RememberWhatWasRead(); });
    std::future<void> beside;
    if (alongside) {
        beside = std::async(std::launch::async, alongside);
    }
    const auto besideEnds = [&] {
        if (beside.valid()) {
            beside.get();
        }
    };
    try {
        InsertRecords(Db, Data.File());
    } catch (...) {
        // Both end before the records could go, whatever the insert does.
        base.get();
        besideEnds();
        throw;
    }
    besideEnds();
    // The base takes longer than the insert: the database is used meanwhile,
    // the session once the records are gone.
    Settling = std::async(std::launch::async,
                          [this, base = std::move(base), released = std::move(released)]() mutable {
                              base.get();
                              Data.ReleaseContent();
                              if (released) {
                                  released();
                              }
                          });
    Db.DropNamelessSites();
    return loginIds;
}

void DataRun::Unlocked()
{
    if (Now != RunStage::Refused) {
        Now = RunStage::Unlocked;
    }
}

void DataRun::Locked()
{
    if (Now != RunStage::Refused) {
        Now = RunStage::Locked;
    }
}

void DataRun::Refuse()
{
    Now = RunStage::Refused;
}

bool DataRun::MaySave() const
{
    return ::MaySave({Now == RunStage::Unlocked, Now == RunStage::Refused, ReadOnly()});
}

std::vector<wxString> DataRun::PasswordsToTry() const
{
    // The password of this run first: it may have been changed since the file was opened.
    std::vector<wxString> passwords{Password};
    passwords.insert(passwords.end(), Others.begin(), Others.end());
    return passwords;
}

void DataRun::ForgetPasswords()
{
    Wipe(Password);
    for (auto& password : Others) {
        Wipe(password);
    }
    Others.clear();
}

void DataRun::TakeMerged(const DataFileSnapshot& merged)
{
    Db.Replace(merged);
    TakeParameters(merged.Parameters);
}

SaveReport DataRun::Save(SaveMode mode, const RunAsker& asker)
{
    SaveReport report;
    if (!MaySave()) {
        // Nothing of this run is to be saved: the user was told why.
        report.Outcome.Status = SaveResult::NotAllowed;
        report.MayClose = true;
        if (mode == SaveMode::AfterFailure && Now != RunStage::Refused) {
            Now = RunStage::GivenUp;
        }
        return report;
    }
    report.Outcome = SaveOnce(mode, asker);
    report.TookMerged = report.Outcome.Written() && report.Outcome.Merged.has_value();
    // Only a file written, here or beside, is a save.
    report.Saved = report.Outcome.Written() || report.Outcome.Status == SaveResult::WrittenBeside;
    if (mode == SaveMode::AfterFailure) {
        Now = RunStage::GivenUp;  // saved once; the window goes without asking again
        report.MayClose = true;
    } else if (report.Saved) {
        report.MayClose = true;
    } else if (asker.CloseWithoutSaving && asker.CloseWithoutSaving()) {
        Now = RunStage::GivenUp;  // no second attempt at close
        report.MayClose = true;
    }
    return report;
}

SaveOutcome DataRun::SaveOnce(SaveMode mode, const RunAsker& asker)
{
    Settle();
    SaveRequest request;
    request.SaveAllowed = MaySave();
    request.Database = &Db;
    request.Session = &Data;
    request.Unattended = mode != SaveMode::Attended;
    request.BesideCopy = Beside;
    request.Passwords = PasswordsToTry();
    while (true) {
        SaveOutcome outcome = SaveLocalAppData(request);
        switch (outcome.Status) {
            case SaveResult::NeedsPassword:
                if (const auto typed =
                        asker.Password ? asker.Password(Data.Path()) : std::optional<wxString>()) {
                    Others.push_back(*typed);
                    request.Passwords.push_back(*typed);
                } else {
                    request.Unattended = true;  // nothing is written over: it goes beside
                }
                continue;
            case SaveResult::CannotMerge:
                request.Unattended = true;
                continue;
            case SaveResult::NeedsConsent:
                if (mode != SaveMode::Attended || !asker.AgreesToMerge) {
                    request.Unattended = true;  // asked when somebody is there
                } else if (asker.AgreesToMerge(Data.Path(), outcome.Asked)) {
                    Data.AgreeToMerge(outcome.Digest);
                } else {
                    Data.RefuseToMerge(outcome.Digest);
                }
                continue;
            case SaveResult::WrittenBeside:
                // Later saves try the file again, and go beside it again
                // into this same copy, which the merge leaves alone.
                Beside = outcome.ConflictCopy;
                Skipped.insert(Beside);
                return outcome;
            case SaveResult::Written:
                if (outcome.Merged) {
                    TakeMerged(*outcome.Merged);
                }
                // All they held is in the file now.
                if (!Beside.empty()) {
                    AwaitingSave.push_back(Beside);
                    Beside.clear();
                }
                for (const wxString& path : AwaitingSave) {
                    wxRemoveFile(path);
                    Skipped.erase(path);
                }
                AwaitingSave.clear();
                return outcome;
            default:
                return outcome;
        }
    }
}

namespace {

void Tell(MergeReport& report, const wxString& text)
{
    report.Steps.push_back({MergeReport::Step::Kind::Notice, text});
}

void Skip(MergeReport& report, std::set<wxString>& skipped, const wxString& path,
          const wxString& text)
{
    skipped.insert(path);
    report.Skipped.push_back(path);
    Tell(report, text);
}

wxString NameOf(const wxString& path)
{
    return wxFileName(path).GetFullName();
}

}  // namespace

MergeReport DataRun::MergeFromFolder(const RunAsker& asker, bool mayAsk)
{
    Settle();
    MergeReport report;
    if (!MaySave()) {
        return report;
    }
    try {
        MergeDataFile(report);
        MergeConflictCopies(asker, mayAsk, report);
    } catch (const wxSQLite3Exception&) {
        Tell(report, _("The changes from another computer could not be taken in."));
    }
    return report;
}

void DataRun::MergeDataFile(MergeReport& report)
{
    Settle();
    // Nothing is asked here: nobody may be there, and a question would hold
    // the red box, and the data on screen, until somebody came.
    if (!Data.ChangedOnDisk()) {
        return;  // as last read or written: no snapshot of every site for nothing
    }
    const DataFileSnapshot ours = Db.Snapshot();
    // Opened only with the key this run holds: a file sealed with another
    // salt needs a key of its own, and no derivation runs while the red box
    // counts down. The save derives it.
    DataSession::ChangeCheck check = Data.MergeChanges(ours, PasswordsToTry(), false);
    switch (check.Status) {
        case DataSession::ChangeCheck::Result::Merged:
            TakeMerged(check.Merged);
            report.Steps.push_back({MergeReport::Step::Kind::Merged, wxString(),
                                    check.Merged.LoginIds, check.Summary});
            if (check.SectionIgnored) {
                report.Steps.push_back(
                    {MergeReport::Step::Kind::AddLine,
                     _("The change moments of Clavorium.ini could not be read; its "
                       "sites were taken as an earlier version wrote them.")});
            }
            break;
        case DataSession::ChangeCheck::Result::NeedsPassword:
            Tell(report, _("Clavorium.ini was saved on another computer under another "
                           "password; it is asked for when Clavorium closes."));
            break;
        case DataSession::ChangeCheck::Result::Deferred:
            Tell(report, _("Clavorium.ini was saved on another computer, sealed anew; "
                           "it is merged when Clavorium saves."));
            break;
        case DataSession::ChangeCheck::Result::NeedsConsent:
            Tell(report,
                 check.Asked == Consent::Unprotected
                     ? _("Clavorium.ini was replaced by a copy that is not protected by a "
                         "password; you are asked about it when Clavorium closes.")
                     : _("Clavorium.ini was replaced by a copy that asks for more memory and "
                         "time to open; you are asked about it when Clavorium closes."));
            break;
        case DataSession::ChangeCheck::Result::CannotMerge:
        case DataSession::ChangeCheck::Result::Failed:
            Tell(report, _("Clavorium.ini was changed elsewhere and cannot be read; it is "
                           "left as it is until the next save."));
            break;
        case DataSession::ChangeCheck::Result::Unchanged:
            break;
    }
}

SessionProblem DataRun::UnlockCopy(DataSession& copy, const RunAsker& asker, bool mayDerive)
{
    Settle();
    const std::vector<wxString> passwords = PasswordsToTry();
    if (!mayDerive) {
        copy.DeriveNothing();
        return copy.UnlockLike(Data, passwords);
    }
    SessionProblem opened = SessionProblem::WrongPassword;
    const auto work = [&] { opened = copy.UnlockLike(Data, passwords); };
    if (asker.Working) {
        asker.Working(_("Opening what another computer saved..."), work);
    } else {
        work();
    }
    return opened;
}

void DataRun::MergeConflictCopies(const RunAsker& asker, bool mayAsk, MergeReport& report)
{
    Settle();
    std::vector<wxString> copies;
    for (const wxString& path : FindConflictCopies(Data.Path())) {
        if (Skipped.count(path) == 0) {
            copies.push_back(path);
        }
    }
    if (copies.empty()) {
        return;
    }
    std::vector<wxString> merged;
    MergeSummary total;
    DataFileSnapshot ours = Db.Snapshot();
    for (const wxString& path : copies) {
        DataSession copy(path);
        SessionProblem opened = copy.Open();
        // A classic copy is read whole by Open, and merged though refused
        // for two sites of one name: asked about either way.
        const bool read = opened == SessionProblem::None || copy.HasContent();
        const Consent asked = !read ? Consent::None
                              : !MergesWithoutAsking(Data.SaveLayout(), copy.FileLayout())
                                  ? Consent::Unprotected
                              : copy.CostsAbove(Data) ? Consent::Costly
                                                      : Consent::None;
        if (asked != Consent::None && (!mayAsk || !asker.AgreesToMerge)) {
            Skip(report, Skipped, path,
                 wxString::Format(_("You are asked about the conflict copy %s at the "
                                    "next start."),
                                  NameOf(path)));
            continue;
        }
        if (asked != Consent::None) {
            // Asked once in a run: either way it is not asked again.
            Skipped.insert(path);
            if (!asker.AgreesToMerge(path, asked)) {
                report.Skipped.push_back(path);
                Tell(report, wxString::Format(_("The conflict copy %s was left in place: "
                                                "nothing of it was merged."),
                                              NameOf(path)));
                continue;
            }
            copy.AllowHigherCosts();
        }
        if (opened == SessionProblem::None) {
            opened = UnlockCopy(copy, asker, mayAsk);
        }
        if (opened == SessionProblem::Deferred) {
            Skip(report, Skipped, path,
                 wxString::Format(_("The conflict copy %s is merged at the next "
                                    "start: it needs a key of its own."),
                                  NameOf(path)));
            continue;
        }
        if (opened == SessionProblem::WrongPassword && (!mayAsk || !asker.CopyPassword)) {
            // Asked at the next start, when somebody is there.
            Skip(report, Skipped, path,
                 wxString::Format(_("The conflict copy %s has another password; "
                                    "it is merged at the next start."),
                                  NameOf(path)));
            continue;
        }
        if (opened == SessionProblem::WrongPassword) {
            const auto typed = asker.CopyPassword(path, copy);
            if (!typed) {
                Skip(report, Skipped, path,
                     wxString::Format(_("The conflict copy %s was left in place: "
                                        "its password was not given."),
                                      NameOf(path)));
                continue;
            }
            Others.push_back(*typed);
            opened = copy.HasContent() ? (copy.Check().Loadable() ? SessionProblem::None
                                                                  : SessionProblem::Refused)
                                       : copy.Problem();
        }
        const bool readable = opened == SessionProblem::None ||
                              (opened == SessionProblem::Refused && copy.HasContent() &&
                               copy.File().Verdict == DataFileVerdict::Ok);
        if (!readable) {
            Skip(report, Skipped, path,
                 wxString::Format(_("The conflict copy %s cannot be read; it was "
                                    "left in place."),
                                  NameOf(path)));
            continue;
        }
        DataFileSnapshot theirs = SnapshotOf(copy.File());
        KeepOnlyWhatMayBeTaken(ours, Data.SaveLayout(), theirs, copy.FileLayout());
        const Admission admitted = Admit(ours, theirs, Moments::NowMilliseconds());
        DataFileSnapshot result = MergeSnapshots(ours, theirs);
        if (!WhyNotWritable(result).empty()) {
            Skip(report, Skipped, path,
                 wxString::Format(_("The conflict copy %s cannot be merged: the "
                                    "result could not be saved. It was left in "
                                    "place."),
                                  NameOf(path)));
            continue;
        }
        // A sealed copy's sites are never written classic.
        Data.SetSaveLayout(MergedLayout(Data.SaveLayout(), copy.FileLayout()));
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
        ours = std::move(result);
        merged.push_back(path);
    }
    if (merged.empty()) {
        return;
    }
    TakeMerged(ours);
    report.Steps.push_back({MergeReport::Step::Kind::Merged, wxString(), ours.LoginIds, total});
    // A copy goes only once what it held is in the saved file; until then it
    // is in the database, and not merged again.
    for (const wxString& path : merged) {
        AwaitingSave.push_back(path);
        Skipped.insert(path);
    }
    report.CopiesMerged = true;
}
