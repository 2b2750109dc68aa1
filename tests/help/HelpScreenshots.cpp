// Takes the pictures of the help books from the real windows. Not a test:
// scripts/help-screenshots.sh runs it once per language under Xvfb and it
// writes PNG files into the folder named by CLAVORIUM_HELP_IMAGES.
#include "ClipboardErased.h"
#include "LetterSelector.h"
#include "Language.h"
#include "LoginIds.h"
#include "MainWindowFixture.h"
#include "Settings.h"
#include "WebSite.h"

#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/utils.h>

#include <cstdlib>
#include <vector>

namespace {

using gui::Find;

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
    const char* folder = std::getenv("CLAVORIUM_HELP_IMAGES");
    ASSERT_NE(folder, nullptr);
    // A dialog shown modally is mapped and drawn a moment after its action
    // starts.
    gui::WaitUntil([window] { return window->IsShownOnScreen(); }, 3000);
    window->Raise();
    window->Refresh();
    gui::Pump(1200);
    const wxRect r = window->GetScreenRect();
    const wxString command =
        wxString::Format("import -window root -crop %dx%d+%d+%d +repage '%s/%s.png'", r.width,
                         r.height, r.x, r.y, folder, name);
    EXPECT_EQ(wxExecute(command, wxEXEC_SYNC), 0) << command;
}

class Screenshots : public MainWindowTest {
protected:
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
            s.Sites.push_back(site);
            ++i;
        }
        return s;
    }

    Clavorium* StartBuilt(gui::ModalScript& script)
    {
        auto* frame = new Clavorium("Clavorium", wxSize(600, 500), {CLAVORIUM_PROGRAM});
        Started.push_back(frame);
        EXPECT_TRUE(
            gui::WaitUntil([&] { return frame->StartupFinished() || !Alive(frame); }, 8000));
        return frame;
    }

    static gui::ModalScript::Action CaptureAndClose(const char* name)
    {
        return [name](wxDialog* d) {
            Capture(d, name);
            d->Close();  // as the close box would
        };
    }

    static void ShowAndCapture(wxDialog& dialog, const char* name)
    {
        gui::ModalScript script;
        script.Then(CaptureAndClose(name));
        dialog.ShowModal();
        EXPECT_TRUE(script.Done()) << name;
    }
};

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
        gui::Type(Find<wxTextCtrl>(d, 10003), "pw");
        Capture(d, "password-enter");
        gui::Click(Find<wxWindow>(d, wxID_OK));
    });
    Clavorium* frame = StartBuilt(script);
    ASSERT_TRUE(frame->StartupFinished());

    auto* list = Find<wxListBox>(frame, ID_SITE_LIST);
    gui::Select(list, list->FindString("Bank"));
    Capture(frame, "main-window");
}

// Dialogs under a live main window stay unmapped on a display without a
// window manager, so each is shown on its own, filled as the frame fills it.
TEST_F(Screenshots, Dialogs)
{
    const UserLanguage language = SetUpUserLanguage(wxFileName(CLAVORIUM_PROGRAM).GetPath());
    WorkingDatabase db;
    db.Open();
    const DataFileSnapshot data = Sites();
    db.InsertParameters(data.Parameters);
    db.InsertSites(data.Sites);
    for (const wxString& id : data.LoginIds) {
        db.AddLoginId(id);
    }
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
        LoginIdsDTX dtx;
        dtx.Font = font;
        dtx.Database = &db;
        dtx.KnownLoginIds = &known;
        LoginIds dialog(nullptr);
        dialog.SetDTX(dtx);
        ShowAndCapture(dialog, "login-ids");
    }
    {
        SettingsDTX dtx;
        dtx.Database = &db;
        dtx.DisplayFont = font;
        dtx.ShutdownSecondsText = DelayText(120);
        dtx.EraseSecondsText = DelayText(15);
        dtx.ShutoffLagText = DelayText(10);
        dtx.OwnerX = 900;
        Settings dialog(nullptr);
        dialog.SetDTX(dtx);
        ShowAndCapture(dialog, "settings");
    }
    {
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
}

}  // namespace
