// The main window's construction and its start-up sequence.
#include "Clavorium.h"

#include "AppPassword.h"
#include "LeftoverFiles.h"
#include "Language.h"
#include "Loader.h"
#include "PrivateFiles.h"
#include "ProgramIcon.h"
#include "SiteListView.h"
#include "UiHelpers.h"
#include "WipeString.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/fs_arc.h>
#include <wx/html/helpctrl.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <functional>
#include <future>
#include <optional>

namespace {

// A classic file from this size on is read behind the prompt; below it, the
// read takes no longer than a frame or two.
constexpr std::size_t ReadBehindThePromptFrom = 1u << 20;

}  // namespace

Clavorium::Clavorium(const wxString& title, const wxSize& size, const StartOptions& options)
    : EraseTimer(), StartupTimer(), ShutdownTimer(), UpdateTimer()
{
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    Updates = options.Update;
    Loading.FillingStarts = options.FillingStarts;
    Loading.OpeningStarts = options.OpeningStarts;
    ChooseFolders(options);
    SetUpLocale();
    if (Run.LockFolder()) {
        // Only when no other run uses the folder: a temporary may be its save in
        // progress, an update folder its download.
        RemoveLeftovers(Run.DataFolder());
    }

    Create(nullptr, ID_CLAVORIUM, title, wxDefaultPosition, size,
           wxCAPTION | wxSTAY_ON_TOP | wxCLOSE_BOX | wxMINIMIZE_BOX, "frame");
    SetProgramIcons(this);
    CreateControls();
    SetUpHelp();

    const wxRect workArea = wxDisplay(0u).GetClientArea();
    WorkAreaWidth = workArea.width;
    WorkAreaHeight = workArea.height;
    MoveToAnchor();

    SetForegroundColour(*wxBLACK);
    SetBackgroundColour(wxColour(197, 197, 197));
    SetFont(
        wxFont(11, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Tahoma"));

    EraseTimer.SetOwner(this, ID_ERASE_TIMER);
    StartupTimer.SetOwner(this, ID_STARTUP_TIMER);
    ShutdownTimer.SetOwner(this, ID_SHUTDOWN_TIMER);
    CodeTimer.SetOwner(this, ID_CODE_TIMER);
    TypeTimer.SetOwner(this, ID_TYPE_TIMER);
    FocusTimer.SetOwner(this, ID_FOCUS_TIMER);
    SetUpCountdowns(options.Clock);

    // The frame font above changes the size: anchor what is shown.
    Layout();
    Fit();
    MoveToAnchor();
    Show(true);
    ComputeVisibleLines();
    SetUpTyping();
    StartupTimer.StartOnce(200);
}

Clavorium::~Clavorium()
{
    // The threads of a long file's opening use the session and the database.
    if (Loading.Opening.valid()) {
        Loading.Opening.wait();
    }
    if (Loading.Filling.valid()) {
        Loading.Filling.wait();
    }
    if (Loading.Trimming.valid()) {
        Loading.Trimming.wait();
    }
}

void Clavorium::ChooseFolders(const StartOptions& options)
{
    Places.ExecutablePath = options.ExecutablePath.empty()
                                ? wxStandardPaths::Get().GetExecutablePath()
                                : options.ExecutablePath;
    Places.ProgramFolder = wxFileName(Places.ExecutablePath).GetPath();
    Places.ResourceFolder =
        ChooseResourceFolder(Places.ProgramFolder, InstalledResourceFolder(Places.ProgramFolder),
                             [](const wxString& path) { return wxFileExists(path); });

    Run.ChooseFolders(Places.ExecutablePath);
}

void Clavorium::SetUpLocale()
{
    Language = SetUpUserLanguage(Places.ResourceFolder);
}

// The text is translated piece by piece when called, so it must run after SetUpLocale. The gaps
// stay outside the translated strings.
wxString Clavorium::BuildQuickStartText() const
{
    const wxString gap = "\n\n";
    return _("Quick start guide") + gap + gap + _("Adding sites") + gap +
           _("Using the 'Add' button, define the websites which require a login/password for "
             "access.\nWebsite name, Login Id & Password should be filled; the rest is "
             "optional.\nThe pasted URL can be verified by clicking 'Test URL'") +
           gap + _("Using the application") + gap +
           _("Select the website in the list: the Login Id is displayed in white on blue. It is "
             "copied, ready to be pasted in the login zone of the website.") +
           gap + _("1. Click 'Connect to the website'") + gap +
           _("2. Paste (CTRL+V) the Login Id in the Login zone of the login page of the website") +
           gap +
           _("3. Click 'Click here then Paste password' (this will copy the password) then paste "
             "it in the website page Password zone") +
           gap +
           _("The password is available for pasting for the time displayed in the green box. It "
             "is then erased from memory for security.") +
           gap +
           _("The application will shut itself off after the time displayed in the red box.") +
           gap + gap + _("More detailed help is available at the 'Help' button.");
}

void Clavorium::OnStartupTimer(wxTimerEvent&)
{
    if (Run.FolderLock().Status() == DataFolderLock::State::ReadOnly) {
        // A write-protected medium: its data can still be used, only never saved.
        ShowMessage(this, wxString::Format(_("The data folder %s is on a medium that cannot be "
                                             "written to. Clavorium starts read-only: nothing "
                                             "changed in this run will be saved."),
                                           Run.DataFolder()));
    } else if (!Run.FolderLock().Held()) {
        // Two runs on one folder would save over each other; so would a run
        // that cannot tell whether it is alone.
        if (Run.FolderLock().Status() == DataFolderLock::State::HeldElsewhere &&
            Run.FolderLock().Holder() != "clavorium" && !Run.FolderLock().Holder().empty()) {
            ShowMessage(this, wxString::Format(_("The data folder is in use by clavorium-cli %s. "
                                                 "Start Clavorium again once it has ended."),
                                               wxString(Run.FolderLock().Holder())));
        } else if (Run.FolderLock().Status() == DataFolderLock::State::HeldElsewhere) {
            ShowMessage(this, _("Clavorium is already running."));
        } else {
            ShowMessage(this,
                        wxString::Format(_("The data folder %s cannot be locked (%s), so "
                                           "Clavorium does not start."),
                                         Run.DataFolder(), wxString(Run.FolderLock().Problem())));
        }
        Close(true);
        return;
    }

    SetTitle(wxString::Format("Clavorium %s", ProgramIdentity::VersionText));
    MoveToAnchor();
    PasteLabelText = Steps->PasteLoginId->GetLabel();
    CopyButtonText = Steps->CopyPassword->GetLabel();
    Today = wxDateTime::Now().Format("%Y-%m-%d");
    Steps->LoginId->SetSize(Steps->CopyPassword->GetSize().x, Steps->LoginId->GetSize().y);
    Steps->LoginId->SetMinSize(wxSize(Steps->CopyPassword->GetSize().x, -1));

    if (wxFileExists(Run.LegacyDatabasePath())) {
        wxRemoveFile(Run.LegacyDatabasePath());
    }
    Run.Database().Open();
    Layout();
    Fit();

    // A long classic file is read behind the prompt: its first bytes give
    // what the prompt needs.
    std::optional<ClassicGlance> glance = GlanceAtClassicHeader(Run.Session().Path());
    if (glance && glance->FileSize < ReadBehindThePromptFrom) {
        glance.reset();
    }
    SessionProblem opened = SessionProblem::None;
    if (glance) {
        Loading.Opening = std::async(std::launch::async, [this] {
            if (Loading.OpeningStarts) {
                Loading.OpeningStarts();
            }
            const SessionProblem problem = Run.Session().Open();
            CallAfter(&Clavorium::TakeOpenedFile);
            return problem;
        });
    } else {
        opened = Run.Session().Open();
    }
    if (glance || opened != SessionProblem::Missing) {
        if (!LoadOpenedFile(ProgramIdentity::ProductName + _(" - Password"), opened, StartupMode,
                            glance ? &glance->Header : nullptr)) {
            return;
        }
        Steps->AutoConnectCheck->SetValue(Run.Settings().AutoConnect);
        ApplyAutoConnectLabels();
        Layout();
        Fit();
        HideActionSteps();
        UpdateTitle();
    } else if (!RunFirstStart()) {
        return;
    } else {
        RefillSiteList();  // the loader fills it after a load
    }

    Layout();
    Fit();
    MoveToAnchor();
    HideWhatACopyLacks();
    FocusWithoutSelecting(SiteList);
    if (Run.Stage() == RunStage::Refused) {
        return;  // refused once its list was drawn, and told so
    }
    StartupDone = true;
    if (!Loading.Filling.valid()) {
        FinishStartup();
    }  // else once the database is filled
}

void Clavorium::FinishStartup()
{
    Run.TakeDesktopSettings();
    ShowLastClose();
    if (Run.Settings().CloseWithDesktop) {
        StartDesktopWatch();
    }
    if (Run.Session().File().Changes == ChangesState::Unreadable) {
        ShowChangesNotice(
            _("The change moments of Clavorium.ini could not be read; its sites "
              "were taken as an earlier version wrote them."));
    }
    // Copies other computers left while this one was away, then whatever comes.
    MergeFromFolder(true);
    StartWatchingDataFolder();
    StartUpdateCheck();
    AdviseOnGit();
}

bool Clavorium::RunFirstStart()
{
    // The controls were measured in the toolkit's font, before the frame had
    // its own: give it to each of them, as a loaded file does, while the
    // dialogs below let GTK draw it, so the final fit leaves no label cut.
    WindowFont = GetFont();
    WindowFont.SetPointSize(static_cast<int>(Run.Settings().FontSize));
    ApplyFontRecursively(this, WindowFont);
    WidenForFont();
    ShowMessage(this, BuildQuickStartText());
    if (!DefinePassword(GetFont())) {
        Close(true);
        return false;
    }

    // Nothing relies yet on a file that does not exist: it is sealed.
    Run.Session().StartNew();
    ParametersText parameters = Run.CurrentParameters(ProgramIdentity::VersionText, Today);
    parameters.FileVersion.clear();
    parameters.PreferredLastUpdate.clear();
    parameters.Changed = Run.Database().Changes().NextMoment();
    Run.Database().InsertParameters(parameters);
    Run.Unlocked();
    return true;
}

bool Clavorium::DefinePassword(const wxFont& font)
{
    AppPasswordDTX dtx;
    dtx.Font = font;
    dtx.Database = &Run.Database();
    dtx.Mode = AppPasswordDTX::DefineMode;
    dtx.Title = ProgramIdentity::ProductName + _(" - Define your password");
    AppPassword dialog(this);
    dialog.SetDTX(dtx);
    if (dialog.ShowModal() != wxID_OK) {
        return false;
    }
    Run.ApplicationPassword() = dialog.GetDTX().StoredPassword;
    return true;
}
