#pragma once

#include "ClipboardOwnership.h"
#include "CountdownRules.h"
#include "DataFile.h"
#include "DataRun.h"
#include "DesktopWatch.h"
#include "FileLoading.h"
#include "FolderChooser.h"
#include "FolderLayout.h"
#include "Language.h"
#include "MainWindowPanels.h"
#include "ReferenceLoader.h"
#include "OneTimeCode.h"
#include "PrintDialogs.h"
#include "ProgramPlaces.h"
#include "ProgramIdentity.h"
#include "SaveLocalAppDataThread.h"
#include "SiteListModel.h"
#include "SiteReadings.h"
#include "SyncState.h"
#include "TickTimer.h"
#include "UpdateServer.h"
#include "TypingState.h"

#include <wx/frame.h>
#include <wx/fswatcher.h>
#include <wx/intl.h>
#include <wx/timer.h>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <vector>

struct ApplyOutcome;
class AppPassword;
struct ImportPlan;
struct ImportRow;
struct ImportSource;
class wxButton;
class wxHtmlHelpController;
class wxHyperlinkEvent;
class wxDataViewEvent;
class wxKeyEvent;
class wxMessageDialog;
class wxSizer;
class wxStaticText;
class wxTextCtrl;
class NewVersion;
class SiteListView;

// Window ids of the main window.
enum MainWindowId {
    ID_CLAVORIUM = 10017,
    ID_LETTERS = 10018,
    ID_SITE_LIST = 10019,
    ID_LOCAL_INFO = 10020,
    ID_REFERENCE_LIST = 10021,
    ID_REFERENCE_INFO = 10022,
    ID_HELP = 10023,
    ID_SETTINGS = 10024,
    ID_PRINT = 10025,
    ID_SYNC = 10026,
    ID_MOBILE = 10027,
    ID_LOGIN_ID_FIELD = 10028,
    ID_AUTO_CONNECT = 10029,
    ID_ACTIONS_PANEL = 10030,
    ID_CONNECT_LINK = 10031,
    ID_COPY_PASSWORD = 10032,
    ID_ERASE_COUNT = 10033,
    ID_KEEP_OPEN = 10034,
    ID_SHUTDOWN_COUNT = 10035,
    ID_FULL_DISPLAY = 10036,
    ID_QUIT = 10037,
    ID_FONT_SMALLER = 10038,
    ID_FONT_LARGER = 10039,
    ID_ADD = 10040,
    ID_MODIFY = 10041,
    ID_MODIFY_COPY = 10042,
    ID_REMOVE = 10043,
    ID_LOGIN_IDS = 10044,
    ID_ERASE_TIMER = 10045,
    ID_STARTUP_TIMER = 10046,
    ID_SHUTDOWN_TIMER = 10047,
    ID_UPDATE_TIMER = 10048,
    ID_COPY_CODE = 10091,
    ID_CODE_SECONDS = 10092,
    ID_CODE_TIMER = 10093,
    ID_CHECK_PASSWORDS = 10094,
    ID_FIND_FIELD = 10095,  // also Ctrl+F's command
    ID_TYPE = 10096,        // also Ctrl+T's command
    ID_TYPE_TIMER = 10097,
    ID_FOCUS_TIMER = 10098,
    ID_IMPORT = 10120,
    ID_SHOW_REMOVED_SITES = 10121,
};

// Font sizes the buttons and a loaded file may reach.
constexpr long MinFontSize = SettingBounds::MinFontSize;
constexpr long MaxFontSize = SettingBounds::MaxFontSize;
long ClampFontSize(long points);

// How a run finds its files. The program passes its own executable path;
// tests pass any path.
struct StartOptions {
    wxString ExecutablePath;  // empty: the running executable
    UpdateServer Update = UpdateServer::Built();
    // Called on the thread that fills the database after a long sealed
    // file's list is drawn, as it starts: tests hold it there.
    std::function<void()> FillingStarts{};
    // Called on the thread that reads a long classic file behind the password
    // prompt, as it starts: tests hold it there.
    std::function<void()> OpeningStarts{};
    // Tests give the count-downs their seconds by hand; none: real seconds.
    std::shared_ptr<ManualClock> Clock{};
};

// The program's only frame: the site list, the clipboard hand-over and the
// two count-downs.
class Clavorium : public wxFrame {
public:
    Clavorium(const wxString& title, const wxSize& size, const StartOptions& options = {});
    ~Clavorium() override;

    // Loader modes, shared with the password dialog.
    static constexpr int StartupMode = 4;
    static constexpr int ReferenceMode = 3;

    // Read-only views for callers and tests.
    bool IsSaveAllowed() const { return Run.Stage() == RunStage::Unlocked; }
    bool IsReadOnly() const { return Run.ReadOnly(); }
    bool StartupFinished() const { return StartupDone; }
    // A long sealed file's list is drawn and its sites still go into the
    // database: events that would read it wait.
    bool IsFilling() const { return Loading.Gate.IsClosed(); }
    WorkingDatabase& Database() { return Run.Database(); }
    int GetVisibleLines() const { return VisibleLines; }
    int GetShutdownCountdown() const { return Boxes.Shutdown.Seconds(); }
    int GetEraseCountdown() const { return Boxes.Erase.Seconds(); }
    const std::vector<wxString>& GetKnownLoginIds() const { return KnownLoginIds; }
    const wxString& GetVersionText() const { return ProgramIdentity::VersionText; }
    bool IsShutdownTimerRunning() const { return ShutdownTimer.IsRunning(); }
    bool HasCodeShown() const { return SelectedCodeKey.has_value(); }
    bool UpdateCheckRunning() const { return UpdateTimer.IsRunning(); }
    NewVersion* GetNewVersion() const { return UpdateDialog; }
    const wxString& GetHelpBookPath() const { return Places.HelpBookPath; }
    const wxString& GetLanguageFolder() const { return Places.LanguageFolder; }
    DataFileLayout GetSaveLayout() const { return Run.Session().SaveLayout(); }
    wxHtmlHelpController* GetHelpController() const { return HelpController.get(); }
    bool WatchingDesktop() const { return Desktop != nullptr; }
    bool HoldingOffSleep() const { return Desktop != nullptr && Desktop->HoldingSleep(); }
    // Typing: whether this session can, the window it would type into, and
    // why the last try typed nothing (empty when it typed).
    bool TypingAvailable() const;
    unsigned long GetTypeTarget() const { return Typist.TargetTop; }
    bool IsTyping() const { return Typist.Active; }
    bool TypeCountingDown() const { return Typist.Countdown.has_value(); }
    const wxString& GetLastTypeProblem() const { return Typist.LastProblem; }
    // Looks which window has the focus now, as the focus timer does.
    void NoteFocus();

    // Operations shared by several handlers.
    void MoveToAnchor();
    void SetFullDisplay(bool full);
    void RefillSiteList();
    // rows as WorkingDatabase::SitesForList gives them.
    void RefillSiteList(const std::vector<std::pair<wxString, long>>& rows);
    void UpdateTitle();
    // In ReferenceMode the sites go to reference and the working database
    // only gains the file's login ids.
    bool LoadDataFile(const wxString& title, const wxString& path, int mode,
                      ReferenceLists* reference = nullptr);
    void SetNormalLayout(bool show);
    // False, after telling the user, when the clipboard could not be taken.
    bool PutClipboardText(const wxString& text, bool secret = false);
    // False when the program's copy is still there: the clipboard was busy.
    bool EmptyClipboardIfOurs();
    // Saves what the working database holds, without asking anything, after
    // a failure nothing caught. False when it could not be saved.
    bool SaveAfterFailure();
    wxBitmap GetBitmapResource(const wxString& name);
    // What came in from another computer, as the window shows it; empty when nothing did.
    wxString GetChangesNotice() const;
    // Merges what another computer left in the data folder, as the folder
    // watcher does; mayAsk: the password of a conflict copy may be asked.
    void MergeFromFolder(bool mayAsk = false);

    // The page setup and print dialogs of the print command; the platform's
    // unless replaced.
    void UsePrintDialogs(std::unique_ptr<PrintDialogs> dialogs);
    // The folder chooser of the portable copy; the platform's unless replaced.
    void UseFolderChooser(FolderChooser chooser);
    // The file chooser of the import: a title and a wildcard in, a path out.
    using ImportFileChooser =
        std::function<std::optional<wxString>(const wxString& title, const wxString& wildcard)>;
    // The platform's unless replaced.
    void UseImportFileChooser(ImportFileChooser chooser);

private:
    // Construction and start-up
    void ChooseFolders(const StartOptions& options);
    void SetUpLocale();
    void SetUpHelp();
    void CloseHelp();
    // Whether the help viewer is on screen: the red box waits meanwhile.
    bool HelpShown() const;
    // Keeps the viewer above this stay-on-top window; Escape closes it and
    // its close gives the red box its full time again.
    void KeepHelpInFront();
    void CreateControls();
    void ComputeVisibleLines();
    bool RunFirstStart();
    // Asks for a new application password; false when the user cancels.
    bool DefinePassword(const wxFont& font);
    void ApplyAutoConnectLabels();
    void HideActionSteps();
    void HideWhatACopyLacks();
    wxString BuildQuickStartText() const;
    bool LoadReferenceFile(const wxString& title, const wxString& path, ReferenceLists& reference);
    // glanced: the header of a long classic file still being read.
    bool LoadOpenedFile(const wxString& title, SessionProblem opened, int mode,
                        const DataFileHeader* glanced = nullptr);
    // On the event thread, once the long classic file is read: takes the
    // result, and while the prompt waits, puts the login ids and the sites
    // into the database, or ends the prompt when the file is refused.
    void TakeOpenedFile();
    // A classic file's sites into the database and the list's view, unrevealed.
    void InsertAheadOfThePassword();
    // Starts building the loading's finder from the file's records on another thread.
    std::future<void> BuildLoadedFinder();
    // Gives the readings that finder once the list is drawn from the same records.
    void TakeLoadedFinder();
    void GiveBackFreedMemory();
    // Tells the user why the data file cannot be used; false when it can.
    bool RefuseDataFile(SessionProblem problem);
    // When the window takes a file's font: at once, or, before the password
    // prompt, once the prompt is up (it has the font from its own data): a
    // window refitted in a new font first would delay the prompt.
    enum class Refont { Now, BehindThePrompt };
    // The settings and login ids of a file's header, and its font.
    void TakeHeader(const DataFileHeader& header, Refont refont = Refont::Now);
    // The same without the login ids, which go into the database.
    void TakeHeaderSettings(const DataFileHeader& header, Refont refont = Refont::Now);
    // Draws the list from the names read ahead, and fills the working
    // database on another thread: every event that reads it waits for it.
    void ShowEarlyListAndFill();
    using Filled = FileLoading::Filled;
    Filled FillDatabase(ParametersText parameters);
    // On the event thread, once: takes what the filling gave, and ends the start.
    void FinishFilling();
    // What a start does once the data is in: the change notice, other
    // computers' copies, the folder watcher, the update check.
    void FinishStartup();
    // The loaded file's sites into the working database, once.
    void InsertLoadedSites();
    // The same, on another thread, while this one fills the list from the
    // loaded records. Throws wxSQLite3Exception, the list left empty.
    void InsertLoadedSitesAndFillList();

    // Count-downs
    // The timers' ticks from a test's clock, when it gives one.
    void SetUpCountdowns(const std::shared_ptr<ManualClock>& clock);
    void RestartShutdownCountdown();
    void PauseShutdownCountdown();
    void ResumeShutdownCountdown();
    void ShowShutdownCountdown();
    void CancelPendingCopy();
    // A password or a one-time code onto the clipboard, marked secret: the
    // green box erases it, the red box follows it.
    void HandOverSecret(const wxString& secret);
    // Saves through the run, asking here what it asks, and shows what it did.
    SaveReport SaveRun(SaveMode mode);
    // The same before the window closes: when the data could not be saved, asks
    // whether to close anyway. True when the window may close.
    bool SaveBeforeClosing(SaveMode mode);
    // The questions the run asks, as this window asks them.
    RunAsker Asker(bool closing);
    // What a save did, as the window shows it.
    void ShowSaved(const SaveReport& report, SaveMode mode);
    // What the red box does at zero: save, and close; a modal window first ends.
    void ShutDownUnattended();

    // The desktop: the screen lock and sleep close the program.
    void StartDesktopWatch();
    void StopDesktopWatch();
    void OnDesktopEvent(DesktopEvent event);
    // Says once which desktop event closed the last run.
    void ShowLastClose();

    // Typing into the window the user came from.
    void SetUpTyping();
    bool IsOwnTopLevel(unsigned long topLevel);
    void OnFocusTimer(wxTimerEvent& event);
    void OnTypeClick(wxCommandEvent& event);
    void OnTypeTimer(wxTimerEvent& event);
    void TypeThroughPortal();
    bool OwnWindowActive() const;
    void EndTyping(const wxString& problem);

    // Other computers
    // Asks the password of the file at path; with target, the prompt opens
    // that very session, so the key is derived once.
    std::optional<wxString> AskOtherPassword(const wxString& path, const wxString& title,
                                             DataSession* target = nullptr);
    // Asks once about a copy that is merged only when the user says so.
    bool AgreesToMerge(const wxString& path, Consent asked);
    // What a merge the run has taken changes on screen.
    void ShowMerged(const std::vector<wxString>& loginIds, const MergeSummary& summary);
    void ShowChangesNotice(const wxString& text, const std::vector<wxString>& sites = {});
    void AdviseOnGit();  // GitNotice.cpp
    // Says once a run which computer's clock runs more than a day ahead.
    void TellWrongClocks(const std::vector<wxString>& devices);
    void StartWatchingDataFolder();
    void OnDataFolderChanged(wxFileSystemWatcherEvent& event);
    void OnMergeTimer(wxTimerEvent& event);
    // Hides the data and asks for the password before showing it again.
    void LockUntilPassword();
    void ShowErasedNotice();
    void ReportUpdateFailure();

    // Update check
    void StartUpdateCheck();
    void OfferNewVersion();
    // Answers an open update question "Not now".
    void DismissUpdateQuestion();

    // Event handlers
    void OnStartupTimer(wxTimerEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnIconize(wxIconizeEvent& event);
    void OnSiteSelected(wxDataViewEvent& event);
    void OnFindText(wxCommandEvent& event);
    void OnFindEnter(wxCommandEvent& event);
    void OnFindKey(wxKeyEvent& event);
    void OnFindShortcut(wxCommandEvent& event);
    void OnFindClick(wxMouseEvent& event);
    void OnAutoConnectClick(wxCommandEvent& event);
    void OnConnectLinkClick(wxHyperlinkEvent& event);
    void OnCopyPasswordClick(wxCommandEvent& event);
    void OnCopyCodeClick(wxCommandEvent& event);
    void OnCheckPasswordsClick(wxCommandEvent& event);
    // The website dialog of a site the check-up lists; true when it was saved.
    bool ModifySiteFromCheckUp(const wxString& site);
    void OnCodeTimer(wxTimerEvent& event);
    // The selected site's one-time code row: shown with its seconds when the
    // site has a readable key, hidden otherwise.
    void ShowCodeOf(const wxString& siteName);
    void HideCode();
    void ShowCodeSeconds();
    void OnShowPasswordRightClick(wxMouseEvent& event);
    // The context menu key (or Shift+F10) on the button does what a right click does.
    void OnShowPasswordKey(wxKeyEvent& event);
    void OnKeepOpenClick(wxCommandEvent& event);
    void OnQuitClick(wxCommandEvent& event);
    void OnEraseTimer(wxTimerEvent& event);
    void OnShutdownTimer(wxTimerEvent& event);
    void OnAddSiteClick(wxCommandEvent& event);
    void OnModifySiteClick(wxCommandEvent& event);
    void OnModifyCopyClick(wxCommandEvent& event);
    void OnRemoveSiteClick(wxCommandEvent& event);
    void OnLoginIdsClick(wxCommandEvent& event);
    void OnLettersClick(wxCommandEvent& event);
    void OnSettings(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnFontSmallerClick(wxCommandEvent& event);
    void OnFontLargerClick(wxCommandEvent& event);
    void OnFullDisplayClick(wxCommandEvent& event);
    void OnSync(wxCommandEvent& event);
    bool ChooseReferenceFile();
    ApplyOutcome CompareAndApply();
    // True when the user keeps what the run did (OK), false for Cancel.
    bool RunSyncReport();
    bool IdenticalSets() const;
    void EndSync(bool save);
    void OnUpdateTimer(wxTimerEvent& event);
    void OnPrint(wxCommandEvent& event);
    void PrintSiteList();
    void OnCreateMobileVersion(wxCommandEvent& event);
    void OnImportClick(wxCommandEvent& event);
    // The sites removed in the last 30 days, to restore one.
    void OnRemovedSitesClick(wxCommandEvent& event);
    void ImportChosenFile();
    std::optional<wxString> ChooseFileToImport(const wxString& title, const wxString& wildcard);
    // The entries of a KeePass file as rows, under its password asked here;
    // false when the user gave up or the file was refused (and said so).
    bool ReadKeePassFile(const wxString& name, const PlainBytes& file, const wxString& stamp,
                         ImportSource& source, std::vector<ImportRow>& rows);
    enum class ImportEnd { Applied, Cancelled, Failed };
    // In one transaction, with a gauge when it is long.
    ImportEnd ApplyImportPlan(const ImportPlan& plan);
    void ModifySelectedSite(bool copy);
    void ChangeFontSize(long change);
    // Fields and buttons made to a width in pixels grow with the font, so
    // that "120" or "Settings" is never cut.
    void WidenForFont();
    void FitFontToScreen();
    // The text of the selected line; empty when nothing is selected.
    wxString SelectedLine() const;
    void FillSiteList(std::vector<wxString> lines);
    void SizeSiteListTo(int widest);
    int WidestLine(const std::vector<wxString>& lines) const;
    // The list a classic file gives, built behind its password prompt and
    // shown once the password is right.
    void PrepareSiteList(const std::vector<SiteRecord>& sites);
    void ShowPreparedSiteList();
    void TakeSiteListContent(SiteListContent content, int widest);
    // What a click on the selected line does: copy its login id, offer its address.
    void SelectSite();
    // Shows the sites the find field's text is found in, or every line when it is empty.
    void ShowFoundSites();
    void FindTheRest();
    // Reads the sites into the finder unless it holds them as they are;
    // false when they could not be read.
    bool PrepareFinder(bool reportFailure);
    // Every site's name, for the website dialog; null when they cannot be read.
    SiteNameSet* TakenSiteNames();

    // Folders and files, and the language
    ProgramPlaces Places;
    FolderChooser ChooseMobileFolder;
    ImportFileChooser ChooseImportFile;
    UserLanguage Language;

    // Help
    std::unique_ptr<wxHtmlHelpController> HelpController;
    wxWindow* WatchedHelpFrame = nullptr;  // the viewer KeepHelpInFront has set up

    // Stored state
    // The folders and their lock, the data file, the working database, this
    // run's passwords and settings, whether it may save.
    DataRun Run;
    bool StartupDone = false;
    wxString Today;
    std::vector<wxString> KnownLoginIds;

    // Settings: the run's, and the window's font at their size
    wxFont WindowFont;
    std::unique_ptr<PrintDialogs> PrintUi;

    // Display
    int WorkAreaWidth = 0;
    int WorkAreaHeight = 0;
    int VisibleLines = 0;

    // Site list
    std::vector<wxString> SiteNames;
    int TopSiteCount = 0;
    bool IgnoreSelection = false;
    // The finder and the taken names, read again whenever the sites change.
    SiteReadings Readings{Run.Database()};
    // The steps' labels as laid out, numbered again when the address opens by itself.
    wxString PasteLabelText;
    wxString CopyButtonText;

    // Synchronisation
    SyncState Syncing;

    // Clipboard and count-downs
    ClipboardOwnership Clipboard;
    wxString CurrentPassword;
    std::optional<OneTimeCodeKey> SelectedCodeKey;  // the selected site's, when it has one

    // The desktop
    std::unique_ptr<DesktopWatch> Desktop;
    std::optional<DesktopEvent> ClosingFor;  // the event that closes this run
    TypingState Typist;
    TickTimer TypeTimer;
    wxTimer FocusTimer;

    // Other computers
    std::unique_ptr<wxFileSystemWatcher> FolderWatcher;
    wxTimer MergeTimer;
    bool MergeRunning = false;
    bool ClosingUnattended = false;
    std::set<wxString> ClocksToldWrong;

    // Timers
    TickTimer EraseTimer;
    wxTimer StartupTimer;
    TickTimer ShutdownTimer;
    wxTimer UpdateTimer;
    TickTimer CodeTimer;                          // the seconds the shown one-time code has left
    Countdowns Boxes{ShutdownTimer, EraseTimer};  // the red box and the green box

    // Update check
    UpdateServer Updates;
    NewVersion* UpdateDialog = nullptr;
    wxMessageDialog* UpdateQuestion = nullptr;  // while the question is on screen

    // Controls: the site list and its find row, and the groups that own the rest
    wxButton* LettersButton = nullptr;
    SiteListView* SiteList = nullptr;
    wxTextCtrl* FindField = nullptr;
    std::unique_ptr<SyncPanel> SyncFields;
    std::unique_ptr<CommandPanel> Commands;
    std::unique_ptr<StepsPanel> Steps;
    std::unique_ptr<CodePanel> Code;
    std::unique_ptr<CountdownPanel> CountdownRow;
    std::unique_ptr<SiteButtonPanel> SiteButtons;
    std::unique_ptr<ChangesNoticePanel> Notice;  // what came in from other computers
    bool FontFitQueued = false;

    // Layout groups shown and hidden as a whole, besides the groups' own
    wxSizer* TopSizer = nullptr;
    wxSizer* ActionsGroup = nullptr;  // the "Actions" box

    // The loading of the data file: a long sealed one opened in two steps, a
    // long classic one read behind the prompt (declared last: the threads end
    // before the session and the database they use go).
    FileLoading Loading;

    wxDECLARE_EVENT_TABLE();
};
