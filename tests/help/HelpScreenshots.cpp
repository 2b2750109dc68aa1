// Takes the pictures of the help books from the real windows. Not a test:
// scripts/help-screenshots.sh runs it once per language under Xvfb and it
// writes PNG files into the folder named by CLAVORIUM_HELP_IMAGES.
#include "ClipboardErased.h"
#include "MainWindowFixture.h"

#include <wx/listbox.h>
#include <wx/utils.h>

#include <cstdlib>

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
    window->Raise();
    window->Update();
    gui::Pump(400);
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

    void CaptureDialogOf(Clavorium* frame, int button, const char* name)
    {
        gui::ModalScript script;
        script.Then([name](wxDialog* d) {
            Capture(d, name);
            d->EndModal(wxID_CANCEL);
        });
        gui::Click(Find<wxWindow>(frame, button));
        EXPECT_TRUE(script.Done()) << name;
    }
};

TEST_F(Screenshots, FirstStart)
{
    gui::ModalScript script;
    script.Answer(wxID_OK);  // the quick start guide
    script.Then([](wxDialog* d) {
        Capture(d, "password-define");
        d->EndModal(wxID_CANCEL);
    });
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

    CaptureDialogOf(frame, ID_MODIFY, "website");
    CaptureDialogOf(frame, ID_LOGIN_IDS, "login-ids");
    CaptureDialogOf(frame, ID_SETTINGS, "settings");
    CaptureDialogOf(frame, ID_LETTERS, "letters");

    gui::ModalScript noticeScript;
    noticeScript.Then([](wxDialog* d) {
        Capture(d, "clipboard-erased");
        d->EndModal(wxID_CANCEL);
    });
    ClipboardErasedDTX dtx;
    dtx.Font = frame->GetFont();
    dtx.Database = &frame->Database();
    dtx.OwnerLeft = frame->GetPosition().x;
    ClipboardErased notice(frame);
    notice.SetDTX(dtx);
    notice.ShowModal();
}

}  // namespace
