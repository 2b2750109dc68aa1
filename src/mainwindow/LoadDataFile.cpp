// Loading the data file into the working database, and saving it back.
#include "Clavorium.h"

#include "AppPassword.h"
#include "Loader.h"
#include "SiteListView.h"
#include "UiHelpers.h"
#include "WipeString.h"

#include <wx/textctrl.h>

#include <algorithm>
#include <future>

#include <malloc.h>

long ClampFontSize(long points)
{
    return std::clamp(points, MinFontSize, MaxFontSize);
}

void Clavorium::TakeParameters(const ParametersText& p)
{
    LoadedFileVersion = p.FileVersion;
    ApplicationPassword = p.ApplicationPassword;
    SecondsToShutApplication = ParseDecimal(p.SecondsToShutApplication);
    SecondsToErasePassword = ParseDecimal(p.SecondsToErasePassword);
    SecondsShutoffLag = ParseDecimal(p.SecondsShutoffLag);
    PrinterPaperId = ParseDecimal(p.PrinterPaperId);
    ShowErasedMessage = p.DisplayPasswordMessage == Markers::ShowMessage;
    FontSize = ClampFontSize(ParseDecimal(p.FontSize));
    AutoConnect = p.AutoConnect;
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
    Trimming = std::async(std::launch::async, [] { malloc_trim(0); });
}

bool Clavorium::RefuseDataFile(SessionProblem problem)
{
    if (problem == SessionProblem::None || problem == SessionProblem::Missing) {
        return false;
    }
    // Refused and never written in this run: a save would replace it.
    DataFileRefused = true;
    ShowMessage(this, UnusableFileMessage(problem, Session));
    return true;
}

bool Clavorium::LoadDataFile(const wxString& title, const wxString& path, int mode,
                             ReferenceLists* reference)
{
    if (mode == ReferenceMode) {
        return reference != nullptr && LoadReferenceFile(title, path, *reference);
    }
    return LoadOpenedFile(title, Session.Open(), mode);
}

void Clavorium::InsertAheadOfThePassword()
{
    if (SitesInserted) {
        return;  // the prompt was answered first
    }
    try {
        std::future<void> finding = BuildLoadedFinder();
        InsertLoadedSites();
        finding.get();
        WorkingDb.DropNamelessSites();
        PrepareSiteList(Session.File().Sites);
        Session.ReleaseContent();
        GiveBackFreedMemory();
    } catch (const wxSQLite3Exception&) {
        SitesInserted = false;  // tried again once the prompt is answered, where it is reported
        LoadedFinder.reset();
    }
}

std::future<void> Clavorium::BuildLoadedFinder()
{
    // Both only read the records.
    SiteFinder& finder = LoadedFinder.emplace();
    return std::async(std::launch::async,
                      [this, &finder] { finder.SetSites(Session.File().Sites); });
}

void Clavorium::TakeLoadedFinder()
{
    if (LoadedFinder) {
        Finder = std::move(*LoadedFinder);
        LoadedFinder.reset();
        FinderCurrent = true;
    }
}

void Clavorium::TakeOpenedFile()
{
    if (!Opening.valid()) {
        return;  // taken already
    }
    OpenedBehind = Opening.get();
    if (*OpenedBehind != SessionProblem::None) {
        // Told in place of the prompt, as when the file is refused before it.
        if (OpenPrompt != nullptr && OpenPrompt->IsModal()) {
            OpenPrompt->EndModal(wxID_ABORT);
        }
        return;
    }
    if (OpenPrompt == nullptr) {
        return;  // the prompt was answered first
    }
    try {
        if (Session.File().Header.HasLoginIds) {
            KnownLoginIds = InsertLoginIds(WorkingDb, Session.File().Header);
        }
        LoginIdsTaken = true;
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
        SitesInserted = false;
        if (glanced != nullptr) {
            // Still being read: its login ids and sites go in once it is.
            LoginIdsTaken = false;
            TakeHeaderSettings(*glanced, Refont::BehindThePrompt);
        } else if (Session.HasContent()) {
            TakeHeader(Session.File().Header, Refont::BehindThePrompt);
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
        dtx.Database = &WorkingDb;
        dtx.Mode = mode;
        dtx.Title = title;
        if (glanced != nullptr) {
            dtx.StoredPassword = glanced->ApplicationPassword;
        } else if (Session.HasContent()) {
            dtx.StoredPassword = Session.File().Header.ApplicationPassword;
        } else {
            // Runs on the prompt's worker: nothing else touches the session
            // while the prompt is up (a classic file's early insertion above
            // is never queued for a sealed one).
            dtx.Verify = [this](const wxString& typed) { return UnlockAndReadAhead(typed); };
            dtx.WorkingText = _("Opening the data file...");
        }
        AppPassword dialog(this, AppPassword::ID, _("App Password"), wxDefaultPosition,
                           wxSize(400, 300));
        dialog.SetDTX(dtx);
        OpenPrompt = glanced != nullptr ? &dialog : nullptr;
        const int result = dialog.ShowModal();
        OpenPrompt = nullptr;
        if (glanced != nullptr) {
            TakeOpenedFile();  // waits for the read when the password came first
            if (RefuseDataFile(*OpenedBehind)) {
                return false;
            }
            if (!LoginIdsTaken && Session.File().Header.HasLoginIds) {
                KnownLoginIds = InsertLoginIds(WorkingDb, Session.File().Header);
            }
        }
        if (result != wxID_OK) {
            SaveAllowed = false;
            Close(true);
            return false;
        }
        // Being parsed on another thread: the session is that thread's until
        // the database is filled.
        const bool early = Parsing.valid();
        if (!early && (!Session.HasContent() || !Session.Check().Loadable())) {
            RefuseDataFile(!Session.Check().Loadable() ? SessionProblem::Refused
                           : Session.Problem() == SessionProblem::TooCostly
                               ? SessionProblem::TooCostly
                               : SessionProblem::NoMemory);
            return false;
        }
        if (early) {
            TakeHeaderSettings(EarlyOutline->Header);
        } else if (dtx.Verify) {
            TakeHeader(Session.File().Header);
        }
        const AppPasswordDTX& answer = dialog.GetDTX();
        if (answer.Mode == AppPasswordDTX::ChangeMode &&
            answer.StoredPassword != ApplicationPassword) {
            ApplicationPassword = answer.StoredPassword;
        }
        // An earlier release could store an empty password, and a file
        // without one is never written: the run's work would be lost.
        if (ApplicationPassword.empty() && !DefinePassword(WindowFont)) {
            SaveAllowed = false;
            Close(true);
            return false;
        }

        if (early) {
            ShowEarlyListAndFill();
            return true;
        }

        ParametersText parameters = CurrentParameters();
        parameters.Changed = Session.File().Header.ParametersChanged;
        TakeSettingMoments(parameters, Session.File().Header);
        if (parameters.ApplicationPassword != Session.File().Header.ApplicationPassword) {
            // Changed at the prompt: a change like any other.
            WorkingDb.Changes().Observe(parameters.Changed);
            parameters.Changed = WorkingDb.Changes().NextMoment();
            parameters.Stamps["ApplicationPassword"] = {parameters.Changed,
                                                        WorkingDb.Changes().Device()};
        }
        WorkingDb.InsertParameters(parameters);
        SaveAllowed = true;
        if (PreparedList) {
            ShowPreparedSiteList();
        } else {
            InsertLoadedSitesAndFillList();
            Session.ReleaseContent();
            GiveBackFreedMemory();
            WorkingDb.DropNamelessSites();
        }
        RestartShutdownCountdown();
        return true;
    } catch (const wxSQLite3Exception&) {
        ShowMessage(this, _("recording data failed"));
        SaveAllowed = false;
        return false;
    }
}

namespace {

// A sealed plaintext from this length on is opened in two steps; below it,
// the whole parse takes no longer than a frame or two.
constexpr std::size_t EarlyListFrom = 1u << 20;

}  // namespace

bool Clavorium::UnlockAndReadAhead(const wxString& typed)
{
    if (Parsing.valid()) {
        return typed == EarlyOutline->Header.ApplicationPassword;  // opened; being parsed
    }
    const bool opened = Session.HasContent();
    const SessionProblem unlocked = Session.UnlockKeepingText(typed);
    if (unlocked == SessionProblem::WrongPassword) {
        return false;
    }
    if (opened || unlocked != SessionProblem::None) {
        return true;  // told once the prompt is gone
    }
    if (Session.KeptText().size() < EarlyListFrom) {
        Session.ParseKept();
        return true;
    }
    Parsing = std::async(std::launch::async, [this] { return Session.ParseKept(); });
    EarlyOutline = OutlineDataFileText(Session.KeptText());
    if (!EarlyOutline) {
        Parsing.get();  // judged by the whole parse alone, as a short file is
        return true;
    }
    EarlyOutline->Header.ApplicationPassword = typed;
    return true;
}

void Clavorium::ShowEarlyListAndFill()
{
    // Nothing is saved until the database holds the whole file: a save
    // after a failure meanwhile would write part of it over all of it.
    SiteListContent content = BuildSiteList(*EarlyOutline, VisibleLines);
    WipeString(EarlyOutline->Header.ApplicationPassword);
    EarlyOutline.reset();
    const int widest = WidestLine(content.Lines);
    SiteList->SetLines(std::move(content.Lines));
    TakeSiteListContent(std::move(content), widest);
    Filling = std::async(std::launch::async, [this, parameters = CurrentParameters()]() mutable {
        Filled filled = FillDatabase(std::move(parameters));
        CallAfter([this] { Gate.Open(); });
        return filled;
    });
    Gate.Close([this] { FinishFilling(); });
    RestartShutdownCountdown();
}

Clavorium::Filled Clavorium::FillDatabase(ParametersText parameters)
{
    if (FillingStarts) {
        FillingStarts();
    }
    Filled filled;
    filled.Refused = Parsing.get();
    if (filled.Refused != SessionProblem::None) {
        return filled;
    }
    try {
        const DataFileHeader& header = Session.File().Header;
        if (header.HasLoginIds) {
            filled.LoginIds = InsertLoginIds(WorkingDb, header);
        }
        parameters.Changed = header.ParametersChanged;
        TakeSettingMoments(parameters, header);
        if (parameters.ApplicationPassword != header.ApplicationPassword) {
            WorkingDb.Changes().Observe(parameters.Changed);
            parameters.Changed = WorkingDb.Changes().NextMoment();
            parameters.Stamps["ApplicationPassword"] = {parameters.Changed,
                                                        WorkingDb.Changes().Device()};
        }
        WorkingDb.InsertParameters(parameters);
        // Both only read the records: the merge's base is worked out beside the insert.
        std::future<void> base =
            std::async(std::launch::async, [this] { Session.RememberWhatWasRead(); });
        std::future<void> finding = BuildLoadedFinder();
        InsertRecords(WorkingDb, Session.File());
        base.get();
        finding.get();
        Session.ReleaseContent();
        GiveBackFreedMemory();
        WorkingDb.DropNamelessSites();
    } catch (const wxSQLite3Exception&) {
        filled.Failed = true;
    }
    return filled;
}

void Clavorium::FinishFilling()
{
    if (!Filling.valid()) {
        return;  // taken already
    }
    Filled filled = Filling.get();
    if (filled.Refused != SessionProblem::None || filled.Failed) {
        // As a file refused before its list is drawn: nothing shown, nothing saved.
        LoadFailed = true;
        LoadedFinder.reset();
        StartupDone = false;
        SaveAllowed = false;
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
    SitesInserted = true;
    SaveAllowed = true;
    if (StartupDone) {
        FinishStartup();
    }
}

void Clavorium::InsertLoadedSites()
{
    if (SitesInserted || !Session.HasContent() || !WorkingDb.IsOpen()) {
        return;
    }
    InsertRecords(WorkingDb, Session.File());
    SitesInserted = true;
}

void Clavorium::InsertLoadedSitesAndFillList()
{
    // Both threads only read the records; this one leaves the database alone
    // until the insert is over.
    std::future<void> inserted;
    std::future<void> finding;
    if (!SitesInserted && Session.HasContent() && WorkingDb.IsOpen()) {
        inserted =
            std::async(std::launch::async, [this] { InsertRecords(WorkingDb, Session.File()); });
        finding = BuildLoadedFinder();
    }
    // From the records, not read back: reading 10,000 names back costs more
    // than sorting them.
    SiteListContent content = BuildSiteList(Session.File().Sites, VisibleLines);
    const int widest = WidestLine(content.Lines);
    SiteList->SetLines(std::move(content.Lines));
    // The insert takes longer: this thread meanwhile works out what a later
    // merge reads against, rather than after the records are let go.
    Session.RememberWhatWasRead();
    if (inserted.valid()) {
        finding.get();
        try {
            inserted.get();
        } catch (const wxSQLite3Exception&) {
            SiteList->SetLines({});
            LoadedFinder.reset();
            throw;
        }
        SitesInserted = true;
    }
    TakeSiteListContent(std::move(content), widest);
    TakeLoadedFinder();
}

void Clavorium::TakeHeaderSettings(const DataFileHeader& header, Refont refont)
{
    TakeParameters(ParametersFromHeader(header, CurrentParameters(), VersionText, Today));
    if (header.FontSize) {
        WindowFont.SetPointSize(FontSize);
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
        KnownLoginIds = InsertLoginIds(WorkingDb, header);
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
    dtx.Database = &WorkingDb;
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
        std::optional<std::vector<wxString>> merged = MergeLoginIds(WorkingDb, file.LoginIds);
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

bool Clavorium::SaveData(bool unattended)
{
    if (!MaySave()) {
        return true;  // nothing of this run is to be saved: the user was told why
    }
    // Only a file written, here or beside, is a save; anything else is told.
    const SaveOutcome outcome = SaveNow(unattended);
    if (outcome.Written() || outcome.Status == SaveOutcome::Result::WrittenBeside) {
        return true;
    }
    if (AskYesNo(this, _("The data could not be saved. Close anyway and lose the changes made "
                         "since the program started?"))) {
        SaveAllowed = false;  // the user gave them up: no second attempt at close
        return true;
    }
    ShutdownTimer.Stop();
    return false;
}

SaveRequest Clavorium::CurrentSaveRequest()
{
    SaveRequest request;
    request.SaveAllowed = MaySave();
    request.Database = &WorkingDb;
    request.Session = &Session;
    return request;
}

bool Clavorium::SaveAfterFailure()
{
    EraseTimer.Stop();
    ShutdownTimer.Stop();
    UpdateTimer.Stop();
    EmptyClipboardIfOurs();
    bool saved = true;
    if (MaySave()) {
        SaveRequest request = CurrentSaveRequest();
        request.Unattended = true;  // nothing may be asked after a failure
        request.BesideCopy = BesideCopy;
        const SaveOutcome outcome = SaveLocalAppData(request);
        saved = outcome.Written() || outcome.Status == SaveOutcome::Result::WrittenBeside;
    }
    SaveAllowed = false;  // saved once; the window goes without asking again
    return saved;
}
