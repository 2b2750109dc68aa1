// Takes the pictures of the help books from the real windows. Not a test:
// scripts/help-screenshots.sh runs it once per language under Xvfb and it
// writes PNG files into the folder named by CLAVORIUM_HELP_IMAGES.
#include "ClipboardErased.h"
#include "GuestFile.h"
#include "LetterSelector.h"
#include "Language.h"
#include "LoginIds.h"
#include "MainWindowFixture.h"
#include "NewVersion.h"
#include "SampleSettings.h"
#include "SiteListView.h"
#include "SyncReport.h"
#include "UpdateSite.h"
#include "PasswordCheckUp.h"
#include "WebSite.h"

#include <wx/checklst.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <gtk/gtk.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using gui::Find;

// The order matters as well as the names: Sites() derives each login id and access count from the
// position in this list. EveryWindow looks up "Bank" and "Mail" by name, so those two have to
// stay.
const char* const kSites[] = {
    "Airline",  "Bakery",  "Bank",     "Bookshop",  "Car rental", "Cinema",  "Cloud drive",
    "Concerts", "Dentist", "Electric", "Energy",    "Forum",      "Garden",  "Gas",
    "Gym",      "Health",  "Hotel",    "Insurance", "Jobs",       "Kitchen", "Library",
    "Mail",     "Maps",    "Market",   "Museum",    "Music",      "News",    "Newspaper",
    "Phone",    "Photos",  "Pharmacy", "Post",      "Radio",      "Recipes", "School",
    "Shop",     "Taxes",   "Tickets",  "Train",     "Travel",     "Video",   "Water",
    "Weather",  "Wiki"};

// Saves window as it is on screen, cut out of the whole screen (without the
// frame a window manager would draw).
void Capture(wxWindow* window, const char* name)
{
    // With the variable unset the assertion returns from Capture alone. The calling action still
    // goes on to close its dialog, so the run fails without hanging in a modal loop.
    const char* folder = std::getenv("CLAVORIUM_HELP_IMAGES");
    ASSERT_NE(folder, nullptr);
    // A dialog shown modally is mapped and drawn a moment after its action
    // starts.
    gui::WaitUntil([window] { return window->IsShownOnScreen(); }, 3000);
    // The picture is cut out of the root window, so whatever lies over this window would be in it.
    // Raising, repainting and then pumping events lets the finished drawing reach the screen
    // before the cut.
    window->Raise();
    window->Refresh();
    gui::Pump(1200);
    wxRect r = window->GetScreenRect();
    // The toolkit's own message box is a GTK dialog the toolkit does not size.
    if (auto* widget = static_cast<GtkWidget*>(window->GetHandle());
        dynamic_cast<wxMessageDialogBase*>(window) != nullptr && widget != nullptr &&
        gtk_widget_get_window(widget) != nullptr) {
        // Gives the origin in screen coordinates, which the crop below needs. The GdkWindow exists
        // only once the widget is realized, hence the null check in the condition; otherwise the
        // rectangle from wxWidgets stands.
        gdk_window_get_origin(gtk_widget_get_window(widget), &r.x, &r.y);
        r.width = gtk_widget_get_allocated_width(widget);
        r.height = gtk_widget_get_allocated_height(widget);
    }
    // A window of 600 by 500 at 100,50 gives "-crop 600x500+100+50". The +repage drops the offset
    // that the crop would otherwise leave in the PNG, and the single quotes keep a folder with
    // spaces in one argument.
    const wxString command =
        wxString::Format("import -window root -crop %dx%d+%d+%d +repage '%s/%s.png'", r.width,
                         r.height, r.x, r.y, folder, name);
    // The synchronous run keeps the window in place until the picture is taken, since the caller
    // closes it right after. A command that cannot be started or exits with an error gives a value
    // other than 0.
    EXPECT_EQ(wxExecute(command, wxEXEC_SYNC), 0) << command;
}

// A port that takes connections and never answers: a download from it stays
// under way for as long as the picture needs.
class SilentPort {
public:
    // The address is zeroed, so its port is 0 and bind lets the system choose a free one;
    // getsockname then reads the choice back. If any step fails, Port stays 0, which callers have
    // to check. Nothing calls accept: the system completes connections into the listen queue by
    // itself, and the client waits for bytes that never come.
    SilentPort()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (Socket >= 0 && bind(Socket, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            listen(Socket, 4) == 0 &&
            getsockname(Socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            Port = ntohs(address.sin_port);
        }
    }
    ~SilentPort()
    {
        if (Socket >= 0) {
            close(Socket);
        }
    }
    // The object owns the descriptor and closes it once; a copy would close the same number a
    // second time, perhaps after it had been given to another socket.
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    int Number() const { return Port; }

private:
    // Opened by the initializer, so it is set before the constructor's body tests it; a negative
    // value means that no socket could be had.
    int Socket = socket(AF_INET, SOCK_STREAM, 0);
    int Port = 0;
};

// Builds the sample data and shows the windows one after another. The expectations here only guard
// the run: a picture that was not taken, or a dialog that never came up, fails it.
class Screenshots : public MainWindowTest {
protected:
    // Every value follows from the position in kSites, so each run gives the same pictures. "Mail"
    // is at 21: divisible by 3, so its login id is "jdoe", and divisible by 7, so its access count
    // is 40 - 21 / 2 = 30. "Bank" at 2 gets the address as login id and a count of 0.
    static DataFileSnapshot Sites()
    {
        DataFileSnapshot s = Snapshot("pw", 0);
        s.LoginIds = {"jane.doe@example.com", "jdoe", "jane.doe"};
        int i = 0;
        for (const char* name : kSites) {
            SiteRecord site{name,
                            wxString("https://www.example.com/") + name,
                            i % 3 == 0 ? "jdoe" : "jane.doe@example.com",
                            "t4K!9mQz#2vL",
                            "2026-03-01T10:00:00",
                            "EmptyData",
                            0};
            site.SiteUrl.Replace(" ", "-");
            site.SiteUrl.MakeLower();
            site.AccessCount = (i % 7 == 0) ? 40 - i / 2 : 0;
            // The one site with a TOTP line, which the pictures of one-time codes depend on.
            if (site.WebSite == "Mail") {
                site.AdditionalData = "TOTP: otpauth://totp/Mail:jane?secret=JBFHX9CSUMMI2IFV";
            }
            s.Sites.push_back(site);
            ++i;
        }
        return s;
    }

    // The caller's script, registered while it lives, answers the start's dialogs.
    Clavorium* StartBuilt(gui::ModalScript& /*script*/)
    {
        auto* frame = new Clavorium("Clavorium", wxSize(600, 500), {CLAVORIUM_PROGRAM});
        Started.push_back(frame);
        // The wait ends as soon as the start is finished or the frame is gone, so success alone
        // does not mean that the window is up. EveryWindow therefore asserts StartupFinished
        // before it goes on.
        EXPECT_TRUE(
            gui::WaitUntil([&] { return frame->StartupFinished() || !Alive(frame); }, 8000));
        return frame;
    }

    static gui::ModalScript::Action CaptureAndClose(const char* name)
    {
        // The lambda keeps the pointer and not the text, so name must outlive the script; the
        // callers pass literals.
        return [name](wxDialog* d) {
            Capture(d, name);
            d->Close();  // as the close box would
        };
    }

    // The script has to exist before ShowModal, which blocks until the scripted action closes the
    // dialog. Done() then tells whether the action ran at all, as a dialog that ended by itself
    // would leave no picture.
    static void ShowAndCapture(wxDialog& dialog, const char* name)
    {
        gui::ModalScript script;
        script.Then(CaptureAndClose(name));
        dialog.ShowModal();
        EXPECT_TRUE(script.Done()) << name;
    }
};

// No data file is written first, so the program starts as on a new machine: the guide, then the
// dialog that defines a password.
TEST_F(Screenshots, FirstStart)
{
    gui::ModalScript script;
    script.Answer(wxID_OK);  // the quick start guide
    script.Then(CaptureAndClose("password-define"));
    StartBuilt(script);
    EXPECT_TRUE(script.Done());
}

TEST_F(Screenshots, EveryWindow)
{
    WriteDataFile(Sites());
    gui::ModalScript script;
    script.Then([](wxDialog* d) {
        // The same password that Sites() gives to Snapshot. It is typed before the capture so that
        // the picture shows a filled field, and OK afterwards lets the start go on.
        gui::Type(Find<wxTextCtrl>(d, AppPassword::ID_ROW2_MASKED), "pw");
        Capture(d, "password-enter");
        gui::Click(Find<wxWindow>(d, wxID_OK));
    });
    Clavorium* frame = StartBuilt(script);
    ASSERT_TRUE(frame->StartupFinished());

    auto* list = Find<SiteListView>(frame, ID_SITE_LIST);
    const auto& lines = list->Lines();
    // The list selects by index, so the name is searched in its lines. A name that is missing
    // would give an index one past the last line.
    gui::Select(list,
                static_cast<int>(std::find(lines.begin(), lines.end(), "Bank") - lines.begin()));
    Capture(frame, "main-window");
    gui::Select(list,
                static_cast<int>(std::find(lines.begin(), lines.end(), "Mail") - lines.begin()));
    Capture(frame, "main-one-time-code");
    gui::Type(Find<wxTextCtrl>(frame, ID_FIND_FIELD), "ba");
    Capture(frame, "main-find");
}

// Dialogs under a live main window stay unmapped on a display without a
// window manager, so each is shown on its own, filled as the frame fills it.
TEST_F(Screenshots, Dialogs)
{
    // Comes before any dialog is built, because _() looks a text up at the moment it is called.
    // The object is kept until the test ends.
    const UserLanguage language = SetUpUserLanguage(wxFileName(CLAVORIUM_PROGRAM).GetPath());
    WorkingDatabase db;
    db.Open();
    const DataFileSnapshot data = Sites();
    db.InsertParameters(data.Parameters);
    db.InsertSites(data.Sites);
    for (const wxString& id : data.LoginIds) {
        db.AddLoginId(id);
    }
    // The dialogs take a pointer to a list they may change, while data is const. This copy is
    // shared by the blocks below and outlives their dialogs.
    std::vector<wxString> known = data.LoginIds;
    const wxFont font(11, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                      "Tahoma");
    {
        WebSiteDTX dtx;
        dtx.Database = &db;
        dtx.KnownLoginIds = &known;
        dtx.Mode = WebSiteModifyMode;
        dtx.SiteName = "Bank";
        dtx.Title = "Clavorium" + wxString(_(" - Modify site"));
        dtx.OwnerX = 900;
        dtx.OwnerY = 500;
        WebSite dialog(nullptr);
        dialog.SetData(dtx);
        ShowAndCapture(dialog, "website");
    }
    {
        WebSiteDTX dtx;
        dtx.Database = &db;
        dtx.KnownLoginIds = &known;
        dtx.Mode = WebSiteModifyMode;
        dtx.SiteName = "Mail";
        dtx.Title = "Clavorium" + wxString(_(" - Modify site"));
        dtx.OwnerX = 900;
        dtx.OwnerY = 500;
        WebSite dialog(nullptr);
        dialog.SetData(dtx);
        ShowAndCapture(dialog, "website-one-time-code");
    }
    {
        // A few sites with something to say, rather than the sample's one shared password.
        WorkingDatabase checked;
        checked.Open();
        // Each row gives the check something different to look at: Forum has an http address and a
        // simple password, Garden and Gym share one password, Library has none, and the stamp of
        // Taxes is from 2023. Changing a row changes what the picture can show.
        const struct {
            const char* Name;
            const char* Url;
            const char* Password;
            const char* Stamp;
        } sites[] = {
            {"Bank", "https://bank.example.com", "q7Wm4Lp2Xz9Rt", "2026-03-01T10:00:00"},
            {"Forum", "http://forum.example.com", "sunshine1", "2026-03-01T10:00:00"},
            {"Garden", "https://garden.example.com", "t4K!9mQz#2vL", "2026-03-01T10:00:00"},
            {"Gym", "https://gym.example.com", "t4K!9mQz#2vL", "2026-03-01T10:00:00"},
            {"Library", "https://library.example.com", "", "2026-03-01T10:00:00"},
            {"Taxes", "https://taxes.example.com", "Vr8$kP2m!xQ4wZ", "2023-09-12T18:20:00"}};
        for (const auto& site : sites) {
            checked.InsertNewSite({site.Name, site.Url, "jane.doe@example.com", site.Password,
                                   site.Stamp, "EmptyData"});
        }
        PasswordCheckUpDTX dtx;
        dtx.Font = font;
        dtx.Database = &checked;
        PasswordCheckUp dialog(nullptr);
        dialog.SetData(dtx);
        ShowAndCapture(dialog, "check-passwords");
    }
    {
        LoginIdsDTX dtx;
        dtx.Font = font;
        dtx.Database = &db;
        dtx.KnownLoginIds = &known;
        LoginIds dialog(nullptr);
        dialog.SetDTX(dtx);
        ShowAndCapture(dialog, "login-ids");
    }
    {
        SettingsDTX dtx = SampleSettings(db);
        dtx.DisplayFont = font;
        Settings dialog(nullptr);
        dialog.SetDTX(dtx);
        ShowAndCapture(dialog, "settings");
    }
    {
        // The dialog is created inside Pick, so ShowAndCapture cannot be used; the script is
        // registered first and catches it when it opens.
        gui::ModalScript script;
        script.Then(CaptureAndClose("letters"));
        auto* owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(300, 200), wxSize(200, 100));
        owner->Show();
        gui::Pump(200);
        Lettres::Pick(owner, wxPoint(500, 400));
        owner->Destroy();
        EXPECT_TRUE(script.Done());
    }
    {
        ClipboardErasedDTX dtx;
        dtx.Font = font;
        dtx.Database = &db;
        dtx.OwnerLeft = 900;
        ClipboardErased notice(nullptr);
        notice.SetDTX(dtx);
        ShowAndCapture(notice, "clipboard-erased");
    }
    {
        GuestFile chooser(nullptr);
        chooser.SetDTX(GuestFileDTX{});
        ShowAndCapture(chooser, "guest-file");
    }
    {
        const std::vector<wxString> added = {"Concerts", "Recipes", "Tickets"};
        const std::vector<wxString> modified = {"Bank", "Insurance"};
        const std::vector<wxString> localOnly = {"Forum", "Jobs", "School", "Video"};
        // Left empty, but still handed over by pointer like the other lists, all of which have to
        // live until ShowModal returns.
        std::vector<wxString> deleted;
        SyncReportDTX dtx;
        dtx.AddedSites = &added;
        dtx.DisplayFont = font;
        dtx.Database = &db;
        dtx.LocalOnlySites = &localOnly;
        dtx.DeletedSites = &deleted;
        dtx.ModifiedSites = &modified;
        SyncReport report(nullptr);
        report.SetDTX(dtx);
        gui::ModalScript script;
        script.Then([](wxDialog* d) {
            // Entries 1 and 3 are "Jobs" and "Video" in the order of localOnly. They are ticked in
            // the action because it runs while the dialog is open, just before the picture.
            Find<wxCheckListBox>(d, ID_SYNCREPORT_LOCAL_ONLY)->Check(1);
            Find<wxCheckListBox>(d, ID_SYNCREPORT_LOCAL_ONLY)->Check(3);
            Capture(d, "sync-report");
            d->EndModal(wxID_CANCEL);
        });
        report.ShowModal();
        EXPECT_TRUE(script.Done());
    }
}

// The offer of a newer version and its download, from a local server whose
// archive never arrives.
TEST_F(Screenshots, NewVersion)
{
    const UserLanguage language = SetUpUserLanguage(wxFileName(CLAVORIUM_PROGRAM).GetPath());
    SilentPort silent;
    ASSERT_NE(silent.Number(), 0);
    update_test::Site server(Folder + "/site");
    // 1635 is above the current key 1634, so the check finds a newer version. The notes come in
    // English and French; the bytes C3 A9 are an e with an acute accent in UTF-8, and the escape
    // ends there because "m" is no hexadecimal digit.
    server.Put("Clavorium/ClavoriumLatestVersion",
               "LatestVersion=1635\nWhat's new in 1.635:\n- Faster start.\n\n"
               "Quoi de neuf dans la 1.635 :\n- D\xC3\xA9marrage plus rapide.\n");
    // The archive's address leads on to the silent port, so the download connects and then waits
    // instead of finishing before the picture.
    server.Redirect("Clavorium/Clavorium1635.zip",
                    wxString::Format("https://127.0.0.1:%d/Clavorium1635.zip", silent.Number()));
    server.Start();

    NewVersionDTX dtx;
    dtx.ProductName = "Clavorium";
    dtx.DownloadFolder = Folder + "/";
    dtx.ArchiveExtension = ".zip";
    dtx.CurrentVersion = "1.634";
    dtx.CurrentVersionKey = "1634";
    dtx.InterfaceLanguage = wxString(_("en")).Left(2);
    dtx.Font =
        wxFont(11, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Tahoma");
    dtx.Server = server.Settings();
    auto* dialog = new NewVersion(nullptr, dtx);
    dialog->StartVersionCheck();
    ASSERT_TRUE(gui::WaitUntil(
        [&] { return dialog->GetUpdateStatus() == NewVersion::NewerVersionFound; }, 20000));

    {
        gui::ModalScript script;
        script.Then([](wxDialog* d) {
            // Part of the way, as the picture of a download under way.
            auto* gauge = Find<wxGauge>(d, ID_NEW_VERSION_GAUGE);
            // No data arrives to move the gauge, so it is set by hand.
            gauge->SetValue(40);
            Capture(d, "update-download");
            d->EndModal(wxID_CANCEL);
        });
        dialog->ShowModal();
        EXPECT_TRUE(script.Done());
    }
    {
        // Built as the main window builds it.
        wxMessageDialog question(nullptr, dialog->Question(), _("New version"),
                                 wxYES_NO | wxCENTRE);
        question.SetYesNoLabels(_("Download"), _("Not now"));
        gui::ModalScript script;
        script.Shown([](wxDialog* d) {
            gui::WaitUntil([&] { return gui::MessageBoxOnScreen(d); }, 3000);
            Capture(d, "update-offer");
            // GTK runs the loop of its own message box, so a GTK response ends it here, where the
            // other dialogs get EndModal or Close.
            gtk_dialog_response(GTK_DIALOG(d->GetHandle()), GTK_RESPONSE_NO);
        });
        question.ShowModal();
        EXPECT_TRUE(script.Done());
    }
    dialog->Destroy();
    server.Stop();
}

}  // namespace
