// The main window's construction and its start-up sequence.
#include "Clavorium.h"

#include "AppPassword.h"
#include "Loader.h"
#include "UiHelpers.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dir.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/fs_arc.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/snglinst.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <functional>

namespace {

// Deletes every file matching pattern below folder, hidden files excepted.
void DeleteFilesBelow(const wxString& folder, const wxString& pattern)
{
    // wxDir needs a folder it can open, so a missing one simply means there is nothing to delete.
    if (!wxDirExists(folder)) {
        return;
    }
    wxArrayString files;
    // wxDIR_DIRS makes the walk go down into subfolders. The full paths are all gathered before
    // the first removal, so no folder changes while it is being listed.
    wxDir::GetAllFiles(folder, &files, pattern, wxDIR_FILES | wxDIR_DIRS);
    for (const auto& file : files) {
        wxRemoveFile(file);
    }
}

bool MakeFolder(const wxString& folder)
{
    // True also when the folder was there already. wxPATH_MKDIR_FULL creates missing parents on
    // the way.
    return wxDirExists(folder) || wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
}

}  // namespace

// The order matters: the folders come first because the instance lock is keyed on the data folder,
// and the locale before CreateControls so that the labels are translated. Opening the data file is
// left to OnStartupTimer, which runs once the event loop does.
Clavorium::Clavorium(const wxString& title, const wxSize& size, const StartOptions& options)
    : EraseTimer(), StartupTimer(), ShutdownTimer(), UpdateTimer()
{
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    ChooseFolders(options);
    SetUpLocale();
    // Leftovers are removed only when no other run is found on this data folder, as they might be
    // that run's current downloads. A second run still builds its window; OnStartupTimer then
    // tells the user and closes it.
    if (CheckSingleInstance()) {
        RemoveLeftoverDownloads();
    }

    Create(nullptr, ID_CLAVORIUM, title, wxDefaultPosition, size,
           wxCAPTION | wxSTAY_ON_TOP | wxCLOSE_BOX | wxMINIMIZE_BOX, "frame");
    CreateControls();

    const wxRect workArea = wxDisplay(0u).GetClientArea();
    WorkAreaWidth = workArea.width;
    WorkAreaHeight = workArea.height;
    MoveToAnchor();

    SetForegroundColour(*wxBLACK);
    SetBackgroundColour(wxColour(197, 197, 197));
    SetFont(
        wxFont(11, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Tahoma"));

    // Timers built by default have no owner. Without these calls their events would not reach this
    // frame.
    EraseTimer.SetOwner(this, ID_ERASE_TIMER);
    StartupTimer.SetOwner(this, ID_STARTUP_TIMER);
    ShutdownTimer.SetOwner(this, ID_SHUTDOWN_TIMER);

    BlowfishInit(CipherContext, 0, 0);

    // The frame font above changes the size: anchor what is shown.
    Layout();
    Fit();
    MoveToAnchor();
    Show(true);
    ComputeVisibleLines();
    // One shot, 200 ms later, so the password prompt comes up over a frame that is already shown.
    StartupTimer.StartOnce(200);
}

Clavorium::~Clavorium() = default;

// Fills the path members that the later steps rely on. A path in options replaces the real
// executable path, and everything else follows from it: /opt/x/prog gives the program folder
// /opt/x. A folder that can't be created is logged, and start-up goes on with the paths set all
// the same.
void Clavorium::ChooseFolders(const StartOptions& options)
{
    ExecutablePath = options.ExecutablePath.empty() ? wxStandardPaths::Get().GetExecutablePath()
                                                    : options.ExecutablePath;
    ProgramFolder = wxFileName(ExecutablePath).GetPath();
    ResourceFolder = ChooseResourceFolder(ProgramFolder, CLAVORIUM_SHARE_FOLDER,
                                          [](const wxString& path) { return wxFileExists(path); });

    wxString xdgDataHome;
    wxGetEnv("XDG_DATA_HOME", &xdgDataHome);
    const FolderLayout layout = ChooseFolderLayout(
        Platform::Linux,
        {ExecutablePath, xdgDataHome, wxGetHomeDir(), MountPointOf(ExecutablePath)});
    DataFolder = layout.DataFolder;
    PortableCopy = layout.PortableCopy;
    if (!layout.ParentToCreate.empty() && !MakeFolder(layout.ParentToCreate)) {
        wxLogError(_("Directory '%s' couldn't be created"), layout.ParentToCreate);
    }
    if (layout.CreateDataFolder && !MakeFolder(DataFolder)) {
        wxLogError(_("Directory '%s' couldn't be created"), DataFolder);
    }
    DataFilePath = wxFileName(DataFolder, "Clavorium.ini").GetFullPath();
    LegacyDatabasePath = wxFileName(DataFolder, "Clavorium.db").GetFullPath();
}

// The lookup prefix must be added before AddCatalog, which searches it. The catalogue is named
// after the locale itself, so fr_FR asks for a catalogue "fr_FR", while InterfaceLanguage keeps
// just "fr".
void Clavorium::SetUpLocale()
{
    Locale = std::make_unique<wxLocale>();
    Locale->Init(wxLANGUAGE_DEFAULT, wxLOCALE_LOAD_DEFAULT);
    LocaleName = Locale->GetCanonicalName();
    InterfaceLanguage = LocaleName.Left(2);
    wxLocale::AddCatalogLookupPathPrefix(ResourceFolder);
    if (!LocaleName.empty()) {
        Locale->AddCatalog(LocaleName);
    }
}

// True when this run may act as the only one on its data folder. The checker stays in a member
// because the lock lasts only as long as the object.
bool Clavorium::CheckSingleInstance()
{
    // Keyed on the data folder: two runs on one file would save over each other.
    const std::size_t key = std::hash<std::wstring>{}(DataFolder.ToStdWstring());
    InstanceChecker = std::make_unique<wxSingleInstanceChecker>();
    // Create fails when the lock can't be made, not when another run holds it. The run then counts
    // as alone, and the null pointer makes OnStartupTimer skip its own check.
    if (!InstanceChecker->Create(wxString::Format("clavorium-%zx.lock", key))) {
        InstanceChecker.reset();
        return true;
    }
    return !InstanceChecker->IsAnotherRunning();
}

void Clavorium::RemoveLeftoverDownloads()
{
    // Subfolders are included, so nothing worth keeping may be stored below the data folder under
    // these two endings.
    DeleteFilesBelow(DataFolder, "*.zip");
    DeleteFilesBelow(DataFolder, "*.exe");
}

wxString Clavorium::BuildQuickStartText() const
{
    // Each _() text is a catalogue entry of its own: rewording one loses its translation until the
    // catalogues follow. The texts are looked up at the call, so SetUpLocale must have run.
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

// The second half of start-up: it loads the existing data file or goes through a first start. The
// early returns leave StartupDone false.
void Clavorium::OnStartupTimer(wxTimerEvent&)
{
    // Tested before any file is touched, so a second run leaves the data of the first alone.
    if (InstanceChecker && InstanceChecker->IsAnotherRunning()) {
        ShowMessage(this, _("Clavorium is already running."));
        Close(true);
        return;
    }
    QuickStartText = BuildQuickStartText();

    SetTitle(wxString::Format("Clavorium %s", VersionText));
    MoveToAnchor();
    PasteLabelText = PasteLoginIdLabel->GetLabel();
    CopyButtonText = CopyPasswordButton->GetLabel();
    // A version text that begins with 1.2.3 gives CurrentVersion "1.2.3" and the key "123".
    CurrentVersion = VersionText.Left(5);
    CurrentVersionKey = CurrentVersion;
    CurrentVersionKey.Replace(".", "");
    Today = wxDateTime::Now().Format("%Y-%m-%d");
    DefaultTimeStamp = Markers::DefaultTimeStamp;
    LoginIdField->SetSize(CopyPasswordButton->GetSize().x, LoginIdField->GetSize().y);
    // The minimum width keeps the field as wide as the button when the sizers lay it out again; -1
    // leaves the height free.
    LoginIdField->SetMinSize(wxSize(CopyPasswordButton->GetSize().x, -1));

    if (wxFileExists(LegacyDatabasePath)) {
        wxRemoveFile(LegacyDatabasePath);
    }
    // Must be open before either branch below: RunFirstStart inserts the parameters into it.
    WorkingDb.Open();
    Layout();
    Fit();

    if (wxFileExists(DataFilePath)) {
        // A failed load ends start-up here instead of falling through to a first start, which is
        // meant for a missing file only.
        if (!LoadDataFile(ProductName + _(" - Password"), DataFilePath, StartupMode)) {
            return;
        }
        AutoConnectCheck->SetValue(AutoConnect == Markers::AutoConnectOn);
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
    if (PortableCopy) {
        MobileButton->Hide();
    }
    StartupDone = true;
}

// False when the user gives up the password prompt; the window is then already closing and the
// caller must stop.
bool Clavorium::RunFirstStart()
{
    ShowMessage(this, QuickStartText);
    if (!DefinePassword(GetFont())) {
        Close(true);
        return false;
    }

    ParametersText parameters = CurrentParameters();
    // No file has been loaded, so there is no file version to record, and the month that
    // CurrentParameters fills in is taken out again.
    parameters.FileVersion.clear();
    parameters.PreferredLastUpdate.clear();
    WorkingDb.InsertParameters(parameters);
    // Set last, once a password and a parameter row exist to be saved.
    SaveAllowed = true;
    return true;
}

bool Clavorium::DefinePassword(const wxFont& font)
{
    AppPasswordDTX dtx;
    dtx.Font = font;
    dtx.Database = &WorkingDb;
    dtx.Mode = AppPasswordDTX::DefineMode;
    dtx.Title = ProductName + _(" - Define your password");
    AppPassword dialog(this);
    dialog.SetDTX(dtx);
    if (dialog.ShowModal() != wxID_OK) {
        return false;
    }
    // The dialog works on its own copy of dtx, so the new password is read from GetDTX and not
    // from the local one. After a cancel ApplicationPassword keeps its value.
    ApplicationPassword = dialog.GetDTX().StoredPassword;
    return true;
}

ParametersText Clavorium::CurrentParameters() const
{
    const auto number = DecimalText;
    ParametersText p;
    p.FileVersion = LoadedFileVersion;
    p.AppVersion = VersionText;
    p.ApplicationPassword = ApplicationPassword;
    p.SecondsToShutApplication = number(SecondsToShutApplication);
    p.SecondsToErasePassword = number(SecondsToErasePassword);
    p.PrinterPaperId = number(PrinterPaperId);
    p.DisplayPasswordMessage = ShowErasedMessage ? Markers::ShowMessage : Markers::HideMessage;
    p.FontSize = number(FontSize);
    p.AutoConnect = AutoConnect;
    p.SecondsShutoffLag = number(SecondsShutoffLag);
    // Characters 5 and 6 of the year-month-day text are the month, "03" for March. Today must be
    // set first, as OnStartupTimer does.
    p.PreferredLastUpdate = Today.Mid(5, 2);
    return p;
}
