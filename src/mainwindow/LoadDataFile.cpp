// Loading the data file into the working database, and saving it back.
#include "Clavorium.h"

#include "AppPassword.h"
#include "Loader.h"
#include "SiteListView.h"
#include "UiHelpers.h"
#include "WipeString.h"
#include "WorkingWindow.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <future>

#include <malloc.h>

long ClampFontSize(long points)
{
    return std::clamp(points, MinFontSize, MaxFontSize);
}

namespace {

// What the user is told of a data file the program cannot use.
wxString UnusableFileMessage(SessionProblem problem, const DataSession& session)
{
    switch (problem) {
        case SessionProblem::None:
        case SessionProblem::Missing:
        case SessionProblem::Deferred:  // only copies are opened so
            break;
        case SessionProblem::Refused:
            return wxGetTranslation(LoadRefusalMessage(session.Check().Refusal));
        case SessionProblem::NotRegular:
            return wxString::Format(_("%s is not a regular file (a folder, a device or a link to "
                                      "one), so it cannot be the data file. It has not been "
                                      "changed."),
                                    session.Path());
        case SessionProblem::TooLarge:
            return wxString::Format(
                _("%s is larger than any data file can be. It has not been changed."),
                session.Path());
        case SessionProblem::Unreadable:
            return wxString::Format(_("%s cannot be read (%s)."), session.Path(), session.Reason());
        case SessionProblem::SealedUnknown:
            return _(
                "Clavorium.ini is damaged or was written by a newer version of this "
                "program. It has not been changed.");
        case SessionProblem::WrongPassword:
            return WrongPasswordMessage();
        case SessionProblem::NoMemory:
            return _("There is not enough memory to open the data file.");
        case SessionProblem::TooCostly:
            return _(
                "Clavorium.ini asks for more memory to open than half of this computer's, "
                "so it was not opened. It has not been changed.");
    }
    return wxString();
}

}  // namespace

void Clavorium::GiveBackFreedMemory()
{
    // A file's records, once in the database, leave freed blocks all over the
    // heap, and glibc keeps the pages that hold them: a hundred thousand
    // sites held over 100 MiB that way. Given back beside what follows,
    // which need not wait for it.
    Loading.Trimming = std::async(std::launch::async, [] { malloc_trim(0); });
}

bool Clavorium::RefuseDataFile(SessionProblem problem)
{
    if (problem == SessionProblem::None || problem == SessionProblem::Missing) {
        return false;
    }
    // Refused and never written in this run: a save would replace it.
    Run.Refuse();
    ShowMessage(this, UnusableFileMessage(problem, Run.Session()));
    return true;
}

bool Clavorium::LoadDataFile(const wxString& title, const wxString& path, int mode,
                             ReferenceLists* reference)
{
    if (mode == ReferenceMode) {
        return reference != nullptr && LoadReferenceFile(title, path, *reference);
    }
    return LoadOpenedFile(title, Run.Session().Open(), mode);
}

void Clavorium::InsertAheadOfThePassword()
{
    if (Loading.SitesInserted) {
        return;  // the prompt was answered first
    }
    try {
        std::future<void> finding = BuildLoadedFinder();
        InsertLoadedSites();
        finding.get();
        Run.Database().DropNamelessSites();
        Loading.FinderRevision = Run.Database().ContentRevision();
        PrepareSiteList(Run.Session().File().Sites);
        Run.Session().ReleaseContent();
        GiveBackFreedMemory();
    } catch (const wxSQLite3Exception&) {
        // Tried again once the prompt is answered, where it is reported.
        Loading.SitesInserted = false;
        Loading.Finder.reset();
    }
}

std::future<void> Clavorium::BuildLoadedFinder()
{
    // Both only read the records.
    SiteFinder& finder = Loading.Finder.emplace();
    return std::async(std::launch::async,
                      [this, &finder] { finder.SetSites(Run.Session().File().Sites); });
}

void Clavorium::TakeOpenedFile()
{
    if (!Loading.Opening.valid()) {
        return;  // taken already
    }
    Loading.OpenedBehind = Loading.Opening.get();
    if (*Loading.OpenedBehind != SessionProblem::None) {
        // Told in place of the prompt, as when the file is refused before it.
        if (Loading.OpenPrompt != nullptr && Loading.OpenPrompt->IsModal()) {
            Loading.OpenPrompt->EndModal(wxID_ABORT);
        }
        return;
    }
    if (Loading.OpenPrompt == nullptr) {
        return;  // the prompt was answered first
    }
    try {
        if (Run.Session().File().Header.HasLoginIds) {
            KnownLoginIds = InsertLoginIds(Run.Database(), Run.Session().File().Header);
        }
        Loading.LoginIdsTaken = true;
    } catch (const wxSQLite3Exception&) {
        return;  // tried again once the prompt is answered, where it is reported
    }
    InsertAheadOfThePassword();
}

bool Clavorium::LoadOpenedFile(const wxString& title, SessionProblem opened, int mode,
                               const DataFileHeader* glanced)
{
    if (RefuseDataFile(opened)) {
        return false;
    }

    try {
        WindowFont = GetFont();
        // A classic file's settings are known before its password: the prompt
        // takes its font. A sealed one tells nothing before it is opened.
        Loading.SitesInserted = false;
        if (glanced != nullptr) {
            // Still being read: its login ids and sites go in once it is.
            Loading.LoginIdsTaken = false;
            TakeHeaderSettings(*glanced, Refont::BehindThePrompt);
        } else if (Run.Session().HasContent()) {
            TakeHeader(Run.Session().File().Header, Refont::BehindThePrompt);
            // Known before the password: into the database and the list's
            // view, unrevealed, while the prompt waits, so that Return costs
            // as little for a long list as for a short one.
            CallAfter(&Clavorium::InsertAheadOfThePassword);
        } else {
            // Its font comes once it is open: meanwhile every control shows
            // the window's own, not the one each was made with.
            CallAfter([this] {
                ApplyFontRecursively(this, WindowFont);
                WidenForFont();
            });
        }

        AppPasswordDTX dtx;
        dtx.Font = WindowFont;
        dtx.Database = &Run.Database();
        dtx.Mode = mode;
        dtx.Title = title;
        if (glanced != nullptr) {
            dtx.StoredPassword = glanced->ApplicationPassword;
        } else if (Run.Session().HasContent()) {
            dtx.StoredPassword = Run.Session().File().Header.ApplicationPassword;
        } else {
            // Runs on the prompt's worker: nothing else touches the session
            // while the prompt is up (a classic file's early insertion above
            // is never queued for a sealed one).
            dtx.Verify = [this](const wxString& typed) { return Run.UnlockAndReadAhead(typed); };
            dtx.WorkingText = _("Opening the data file...");
        }
        AppPassword dialog(this, AppPassword::ID, _("App Password"), wxDefaultPosition,
                           wxSize(400, 300));
        dialog.SetDTX(dtx);
        Loading.OpenPrompt = glanced != nullptr ? &dialog : nullptr;
        const int result = dialog.ShowModal();
        Loading.OpenPrompt = nullptr;
        if (glanced != nullptr) {
            TakeOpenedFile();  // waits for the read when the password came first
            if (RefuseDataFile(*Loading.OpenedBehind)) {
                return false;
            }
            if (!Loading.LoginIdsTaken && Run.Session().File().Header.HasLoginIds) {
                KnownLoginIds = InsertLoginIds(Run.Database(), Run.Session().File().Header);
            }
        }
        if (result != wxID_OK) {
            Run.Locked();
            Close(true);
            return false;
        }
        // Being parsed on another thread: the session is that thread's until
        // the database is filled.
        const bool early = Run.ParsingBehind();
        if (!early && (!Run.Session().HasContent() || !Run.Session().Check().Loadable())) {
            RefuseDataFile(!Run.Session().Check().Loadable() ? SessionProblem::Refused
                           : Run.Session().Problem() == SessionProblem::TooCostly
                               ? SessionProblem::TooCostly
                               : SessionProblem::NoMemory);
            return false;
        }
        if (early) {
            TakeHeaderSettings(Run.EarlyOutline()->Header);
        } else if (dtx.Verify) {
            TakeHeader(Run.Session().File().Header);
        }
        const AppPasswordDTX& answer = dialog.GetDTX();
        if (answer.Mode == AppPasswordDTX::ChangeMode &&
            answer.StoredPassword != Run.ApplicationPassword()) {
            Run.ApplicationPassword() = answer.StoredPassword;
        }
        // An earlier release could store an empty password, and a file
        // without one is never written: the run's work would be lost.
        if (Run.ApplicationPassword().empty() && !DefinePassword(WindowFont)) {
            Run.Locked();
            Close(true);
            return false;
        }

        if (early) {
            ShowEarlyListAndFill();
            return true;
        }

        Run.InsertFileParameters(Run.CurrentParameters(ProgramIdentity::VersionText, Today));
        Run.Unlocked();
        if (Loading.PreparedList) {
            ShowPreparedSiteList();
        } else {
            InsertLoadedSitesAndFillList();
            Run.Session().ReleaseContent();
            GiveBackFreedMemory();
            Run.Database().DropNamelessSites();
        }
        RestartShutdownCountdown();
        return true;
    } catch (const wxSQLite3Exception&) {
        ShowMessage(this, _("recording data failed"));
        Run.Refuse();  // partly loaded: a save would write it over the whole file
        return false;
    }
}

void Clavorium::ShowEarlyListAndFill()
{
    // Nothing is saved until the database holds the whole file: a save
    // after a failure meanwhile would write part of it over all of it.
    SiteListContent content = BuildSiteList(*Run.EarlyOutline(), VisibleLines);
    WipeString(Run.EarlyOutline()->Header.ApplicationPassword);
    Run.EarlyOutline().reset();
    const int widest = WidestLine(content.Lines);
    SiteList->SetLines(std::move(content.Lines));
    TakeSiteListContent(std::move(content), widest);
    Loading.Filling = std::async(
        std::launch::async,
        [this, parameters = Run.CurrentParameters(ProgramIdentity::VersionText, Today)]() mutable {
            Filled filled = FillDatabase(std::move(parameters));
            CallAfter([this] { Loading.Gate.Open(); });
            return filled;
        });
    Loading.Gate.Close([this] { FinishFilling(); });
    RestartShutdownCountdown();
}

Clavorium::Filled Clavorium::FillDatabase(ParametersText parameters)
{
    if (Loading.FillingStarts) {
        Loading.FillingStarts();
    }
    Filled filled;
    filled.Refused = Run.WaitForParse();
    if (filled.Refused != SessionProblem::None) {
        return filled;
    }
    try {
        // The finder only reads the records too; the heap's freed pages go
        // back once the records are gone.
        filled.LoginIds = Run.Fill(
            std::move(parameters), [this] { BuildLoadedFinder().get(); }, [] { malloc_trim(0); });
        Loading.FinderRevision = Run.Database().ContentRevision();
    } catch (const wxSQLite3Exception&) {
        filled.Failed = true;
    }
    return filled;
}

void Clavorium::FinishFilling()
{
    if (!Loading.Filling.valid()) {
        return;  // taken already
    }
    Filled filled = Loading.Filling.get();
    if (filled.Refused != SessionProblem::None || filled.Failed) {
        // As a file refused before its list is drawn: nothing shown, nothing saved.
        Run.Refuse();
        Loading.Finder.reset();
        StartupDone = false;
        RefillSiteList({});
        if (filled.Failed) {
            ShowMessage(this, _("recording data failed"));
        } else {
            RefuseDataFile(filled.Refused);
        }
        return;
    }
    KnownLoginIds = std::move(filled.LoginIds);
    TakeLoadedFinder();
    Loading.SitesInserted = true;
    Run.Unlocked();
    if (StartupDone) {
        // After the event that opened the gate: what follows reads the
        // session, whose records may still be going on another thread. Not
        // once that event closed the window.
        CallAfter([this] {
            if (Run.Database().IsOpen() && !IsBeingDeleted() &&
                !wxTheApp->IsScheduledForDestruction(this)) {
                FinishStartup();
            }
        });
    }
}

void Clavorium::InsertLoadedSites()
{
    if (Loading.SitesInserted || !Run.Session().HasContent() || !Run.Database().IsOpen()) {
        return;
    }
    InsertRecords(Run.Database(), Run.Session().File());
    Loading.SitesInserted = true;
}

void Clavorium::InsertLoadedSitesAndFillList()
{
    // Both threads only read the records; this one leaves the database alone
    // until the insert is over.
    std::future<void> inserted;
    std::future<void> finding;
    if (!Loading.SitesInserted && Run.Session().HasContent() && Run.Database().IsOpen()) {
        inserted = std::async(std::launch::async,
                              [this] { InsertRecords(Run.Database(), Run.Session().File()); });
        finding = BuildLoadedFinder();
    }
    // From the records, not read back: reading 10,000 names back costs more
    // than sorting them.
    SiteListContent content = BuildSiteList(Run.Session().File().Sites, VisibleLines);
    const int widest = WidestLine(content.Lines);
    SiteList->SetLines(std::move(content.Lines));
    // The insert takes longer: this thread meanwhile works out what a later
    // merge reads against, rather than after the records are let go.
    Run.Session().RememberWhatWasRead();
    if (inserted.valid()) {
        finding.get();
        try {
            inserted.get();
        } catch (const wxSQLite3Exception&) {
            SiteList->SetLines({});
            Loading.Finder.reset();
            throw;
        }
        Loading.SitesInserted = true;
        Loading.FinderRevision = Run.Database().ContentRevision();
    }
    TakeSiteListContent(std::move(content), widest);
    TakeLoadedFinder();
}

void Clavorium::TakeHeaderSettings(const DataFileHeader& header, Refont refont)
{
    Run.TakeParameters(
        ParametersFromHeader(header, Run.CurrentParameters(ProgramIdentity::VersionText, Today),
                             ProgramIdentity::VersionText, Today));
    if (header.FontSize) {
        WindowFont.SetPointSize(Run.Settings().FontSize);
        if (refont == Refont::Now) {
            ApplyFontRecursively(this, WindowFont);
            WidenForFont();
        } else {
            // Queued ahead of anything that measures the window's text.
            CallAfter([this] {
                ApplyFontRecursively(this, WindowFont);
                WidenForFont();
            });
        }
    }
}

void Clavorium::TakeHeader(const DataFileHeader& header, Refont refont)
{
    TakeHeaderSettings(header, refont);
    if (header.HasLoginIds) {
        KnownLoginIds = InsertLoginIds(Run.Database(), header);
    }
}

// The reference file fills the reference lists only: the local settings, font,
// SaveAllowed and refusal state stay as they are whatever happens, and the
// red box stays stopped for the synchronisation that called.
bool Clavorium::LoadReferenceFile(const wxString& title, const wxString& path,
                                  ReferenceLists& reference)
{
    reference.Clear();
    DataSession source(path);
    const SessionProblem opened = source.Open();
    // Two sites of one name do not stop a reference: the merge takes the first.
    const bool readable =
        opened == SessionProblem::None ||
        (opened == SessionProblem::Refused && source.File().Verdict == DataFileVerdict::Ok);
    if (!readable) {
        if (opened == SessionProblem::NotRegular || opened == SessionProblem::TooLarge) {
            ShowMessage(this, UnusableFileMessage(opened, source));
        } else if (opened == SessionProblem::Missing || opened == SessionProblem::Unreadable ||
                   source.File().Verdict == DataFileVerdict::Empty) {
            ShowMessage(this, _("Clavorium.ini length error"));
        } else {
            ShowMessage(this, _("The reference Clavorium.ini is damaged or was not written by "
                                "this program. Nothing was changed."));
        }
        return false;
    }

    AppPasswordDTX dtx;
    dtx.Font = GetFont();
    dtx.Database = &Run.Database();
    dtx.Mode = ReferenceMode;
    dtx.Title = title;
    if (source.HasContent()) {
        dtx.StoredPassword = source.File().Header.ApplicationPassword;
    } else {
        dtx.Verify = [&source](const wxString& typed) {
            return source.Unlock(typed) != SessionProblem::WrongPassword;
        };
        dtx.WorkingText = _("Opening the reference file...");
    }
    AppPassword dialog(this, AppPassword::ID, _("App Password"), wxDefaultPosition,
                       wxSize(400, 300));
    dialog.SetDTX(dtx);
    if (dialog.ShowModal() != wxID_OK) {
        return false;
    }
    if (source.Problem() == SessionProblem::TooCostly) {
        ShowMessage(this, UnusableFileMessage(SessionProblem::TooCostly, source));
        return false;
    }
    if (!source.HasContent() || source.File().Verdict != DataFileVerdict::Ok) {
        ShowMessage(this, _("The reference Clavorium.ini is damaged or was not written by this "
                            "program. Nothing was changed."));
        return false;
    }
    ReferenceFile file = ReferenceFromParsed(std::move(source.File()));

    // Only now: a wrong or cancelled password must not bring anything in.
    try {
        std::optional<std::vector<wxString>> merged = MergeLoginIds(Run.Database(), file.LoginIds);
        if (!merged) {
            ShowMessage(this, _("No more login ids can be stored."));
            return false;
        }
        KnownLoginIds = std::move(*merged);
    } catch (const wxSQLite3Exception&) {
        ShowMessage(this, _("recording data failed"));
        return false;
    }
    reference = std::move(file.Lists);
    return true;
}

RunAsker Clavorium::Asker(bool closing)
{
    RunAsker asker;
    asker.Password = [this](const wxString& path) {
        return AskOtherPassword(path, _("Password of Clavorium.ini as another computer saved it"));
    };
    asker.AgreesToMerge = [this](const wxString& path, Consent asked) {
        return AgreesToMerge(path, asked);
    };
    asker.CopyPassword = [this](const wxString& path, DataSession& copy) {
        return AskOtherPassword(
            path,
            wxString::Format(_("Password of the conflict copy %s"), wxFileName(path).GetFullName()),
            &copy);
    };
    asker.Working = [this](const wxString& text, const std::function<void()>& work) {
        RunWhileWorking(this, text, work);
    };
    if (closing) {
        asker.CloseWithoutSaving = [this] {
            return AskYesNo(this, _("The data could not be saved. Close anyway and lose the "
                                    "changes made since the program started?"));
        };
    }
    return asker;
}

void Clavorium::ShowSaved(const SaveReport& report, SaveMode mode)
{
    const SaveOutcome& outcome = report.Outcome;
    if (outcome.Status == SaveResult::WrittenBeside && mode == SaveMode::Attended) {
        ShowMessage(this, wxString::Format(_("Clavorium.ini was changed elsewhere and could not "
                                             "be merged. The data of this run was saved beside "
                                             "it, as %s; it is merged at the next start."),
                                           wxFileName(outcome.ConflictCopy).GetFullName()));
    }
    if (report.TookMerged) {
        ShowMerged(outcome.Merged->LoginIds, outcome.Summary);
    }
}

SaveReport Clavorium::SaveRun(SaveMode mode)
{
    SaveReport report = Run.Save(mode, Asker(false));
    ShowSaved(report, mode);
    return report;
}

bool Clavorium::SaveBeforeClosing(SaveMode mode)
{
    const SaveReport report = Run.Save(mode, Asker(true));
    ShowSaved(report, mode);
    if (!report.MayClose) {
        ShutdownTimer.Stop();
    }
    return report.MayClose;
}

bool Clavorium::SaveAfterFailure()
{
    EraseTimer.Stop();
    ShutdownTimer.Stop();
    UpdateTimer.Stop();
    EmptyClipboardIfOurs();
    // Nothing may be asked after a failure; saved once, the window goes
    // without asking again.
    const bool allowed = Run.MaySave();
    return Run.Save(SaveMode::AfterFailure).Saved || !allowed;
}
