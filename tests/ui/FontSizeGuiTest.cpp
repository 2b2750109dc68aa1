// Every dialog takes the main window's font, at the smallest and the largest
// size its buttons allow, and stays whole on the screen.
#include "ClipboardErased.h"
#include "Clavorium.h"
#include "GuiHarness.h"
#include "MainWindowFixture.h"
#include "LoginIds.h"
#include "PasswordCheckUp.h"
#include "SampleSettings.h"
#include "SyncReport.h"
#include "WebSite.h"
#include "WorkingDatabase.h"

#include <wx/display.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace {

// One database serves the whole process. The first call opens and fills it, and later calls return
// it as the dialogs before left it, so a case must not rely on untouched contents.
WorkingDatabase& Database()
{
    static WorkingDatabase db;
    if (!db.IsOpen()) {
        db.Open();
        db.InsertParameters(
            {"", "1.634", "pw", "120", "15", "3", "OuiAfficher", "11", "NON", "10", ""});
        db.AddLoginId("ann");
        db.InsertNewSite({"Shop", "http://shop.example.com", "ann", "123456", "2020-01-01T10:00:00",
                          "TOTP: GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"});
    }
    return db;
}

// The dialogs are handed pointers to these lists, so they live at namespace scope and outlast each
// dialog.
std::vector<wxString> KnownIds{"ann"};
std::vector<wxString> Names{"Bank", "Shop"};
// Left empty, so the sync report is also laid out with one list that has no entries.
std::vector<wxString> Deleted;

// The main window's left edge when it sits in the bottom-right corner.
constexpr int kOwnerLeft = 700;

using Opener = std::function<void(wxWindow* parent, const wxFont& font,
                                  const std::function<void(wxDialog*)>& inspect)>;

// Open builds its dialog with the given parent and font, shows it, and calls inspect while it is
// on screen.
struct DialogCase {
    const char* Name;
    Opener Open;
};

// The script is set up before ShowModal, which blocks until the dialog ends. The first step
// inspects the dialog and closes it; the second answers a further dialog with OK.
void Modal(wxDialog& dialog, const std::function<void(wxDialog*)>& inspect)
{
    gui::ModalScript script;
    script.Then([&](wxDialog* shown) {
        gui::Pump(300);  // GTK measures the new font as it draws
        inspect(shown);
        // The inspection may have ended the dialog already, and EndModal is only valid while it is
        // modal.
        if (shown->IsModal()) {
            shown->EndModal(wxID_CANCEL);
        }
    });
    // The website form shows a copy's notice; nothing else should come.
    script.Answer(wxID_OK);
    dialog.ShowModal();
}

// Each entry fills the data its dialog needs. The font travels in that data, under the name Font
// or DisplayFont, rather than being taken from the parent window.
const DialogCase kDialogs[] = {
    {"Website",
     [](wxWindow* parent, const wxFont& font, const auto& inspect) {
         WebSiteDTX dtx;
         dtx.Database = &Database();
         dtx.KnownLoginIds = &KnownIds;
         dtx.OwnerX = kOwnerLeft;
         // Modify mode needs a site that exists: Shop is the one Database() inserts, so the form
         // opens on a filled record.
         dtx.Mode = WebSiteModifyMode;
         dtx.SiteName = "Shop";
         dtx.Font = font;
         WebSite dialog(parent);
         dialog.SetData(dtx);
         Modal(dialog, inspect);
     }},
    {"Settings",
     [](wxWindow* parent, const wxFont& font, const auto& inspect) {
         SettingsDTX dtx = SampleSettings(Database());
         dtx.OwnerX = kOwnerLeft;
         dtx.DisplayFont = font;
         Settings dialog(parent);
         dialog.SetDTX(dtx);
         Modal(dialog, inspect);
     }},
    {"ErasedNotice",
     [](wxWindow* parent, const wxFont& font, const auto& inspect) {
         ClipboardErasedDTX dtx;
         dtx.Font = font;
         dtx.OwnerLeft = kOwnerLeft;
         ClipboardErased dialog(parent);
         dialog.SetDTX(dtx);
         Modal(dialog, inspect);
     }},
    {"LoginIds",
     [](wxWindow* parent, const wxFont& font, const auto& inspect) {
         LoginIdsDTX dtx;
         dtx.Font = font;
         dtx.Database = &Database();
         dtx.KnownLoginIds = &KnownIds;
         LoginIds dialog(parent);
         dialog.SetDTX(dtx);
         Modal(dialog, inspect);
     }},
    {"SyncReport",
     [](wxWindow* parent, const wxFont& font, const auto& inspect) {
         SyncReportDTX dtx;
         dtx.DisplayFont = font;
         dtx.Database = &Database();
         dtx.AddedSites = &Names;
         dtx.ModifiedSites = &Names;
         dtx.LocalOnlySites = &Names;
         dtx.DeletedSites = &Deleted;
         SyncReport dialog(parent);
         dialog.SetDTX(dtx);
         Modal(dialog, inspect);
     }},
    {"CheckUp",
     [](wxWindow* parent, const wxFont& font, const auto& inspect) {
         PasswordCheckUpDTX dtx;
         dtx.Font = font;
         dtx.Database = &Database();
         PasswordCheckUp dialog(parent);
         dialog.SetData(dtx);
         Modal(dialog, inspect);
     }},
};

// One dialog paired with one requested font size. The DialogCase is held by value, so the
// parameter does not depend on the table it was copied from.
struct SizeCase {
    DialogCase Dialog;
    long Points;
};

class DialogFontSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DialogFontSize, FollowsTheMainWindowAndStaysOnScreen)
{
    const SizeCase& c = GetParam();
    // The frame spans 700 to 1000 across and 300 to 600 down, so a dialog placed relative to it
    // has to be kept on the screen.
    auto* owner =
        new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(kOwnerLeft, 300), wxSize(300, 300));
    owner->Show();
    const wxFont font(static_cast<int>(c.Points), wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL,
                      wxFONTWEIGHT_NORMAL, false, "Tahoma");
    // The checks sit in a callback. Without this flag a dialog that failed to open would skip them
    // all and the test would still pass.
    bool inspected = false;
    c.Dialog.Open(owner, font, [&](wxDialog* d) {
        inspected = true;
        gui::Screenshot(std::string("font-") + c.Dialog.Name + "-" + std::to_string(c.Points));
        // The main window's size, or the largest that still fits the screen.
        const int points = d->GetFont().GetPointSize();
        EXPECT_LE(points, c.Points);
        // At the smallest size this and the check above allow only MinFontSize itself. At the
        // largest the dialog may come down to fit the screen, but not below 12 points.
        EXPECT_GE(points, c.Points == MinFontSize ? MinFontSize : 12);
        // Only direct children are compared, each with the size the dialog really took, not with
        // the size requested.
        for (wxWindow* child : d->GetChildren()) {
            EXPECT_EQ(child->GetFont().GetPointSize(), points) << child->GetName();
        }
        // The client area leaves out desktop panels, and Contains asks for the whole rectangle, so
        // a dialog with one edge outside fails.
        const wxRect area = wxDisplay(0u).GetClientArea();
        const wxRect rect = d->GetRect();
        EXPECT_TRUE(area.Contains(rect))
            << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
    });
    EXPECT_TRUE(inspected);
    // A top-level window is deleted later, from the event loop, so events are pumped to let it go
    // before the next case makes its own.
    owner->Destroy();
    gui::Pump(20);
}

// Pairs each dialog with both limits: six dialogs and two sizes give twelve cases. A dialog added
// to the table gets both sizes without further work here.
std::vector<SizeCase> Cases()
{
    std::vector<SizeCase> cases;
    for (const DialogCase& dialog : kDialogs) {
        for (const long points : {MinFontSize, MaxFontSize}) {
            cases.push_back({dialog, points});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogFontSize, ::testing::ValuesIn(Cases()),
                         [](const auto& info) {
                             // The size is part of the name because each dialog appears twice, and
                             // gtest needs distinct names within a suite.
                             return std::string(info.param.Dialog.Name) +
                                    std::to_string(info.param.Points);
                         });

}  // namespace

namespace {

// The parameter is the font size in points, passed through the data file rather than set on the
// window.
class MainWindowFontSize : public MainWindowTest, public ::testing::WithParamInterface<long> {};

TEST_P(MainWindowFontSize, StaysWholeOnTheScreen)
{
    DataFileSnapshot s = Snapshot("pw", 40);
    // The parameters hold the size as text, so the number is formatted before the file is written.
    s.Parameters.FontSize = wxString::Format("%ld", GetParam());
    // The first site gets a one-time code, since the field that counts the code's seconds is among
    // those measured below.
    s.Sites[0].AdditionalData = "TOTP: GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";
    Clavorium* frame = StartUnlocked(s);
    // Sizes are read only after start-up has finished; measuring a half-built window would say
    // nothing about the final layout.
    ASSERT_TRUE(frame->StartupFinished());
    gui::Select(gui::Find<wxWindow>(frame, ID_SITE_LIST), 0);
    gui::Pump(300);
    gui::Screenshot("font-MainWindow-" + std::to_string(GetParam()));
    // Nothing of the counts or the command buttons is cut.
    for (const auto& [id, widest] : {std::pair<int, const char*>{ID_SHUTDOWN_COUNT, "120"},
                                     std::pair<int, const char*>{ID_CODE_SECONDS, "30"}}) {
        auto* field = gui::Find<wxTextCtrl>(frame, id);
        // The field must be 12 pixels wider than its widest text, measured in its own font: a text
        // 30 pixels wide asks for at least 42. The height needs only the text itself.
        EXPECT_GE(field->GetSize().x, field->GetTextExtent(widest).x + 12) << id;
        EXPECT_GE(field->GetSize().y, field->GetTextExtent(widest).y) << id;
    }
    for (const int id : {ID_HELP, ID_SETTINGS, ID_PRINT, ID_SYNC}) {
        wxWindow* button = gui::Find<wxWindow>(frame, id);
        // wxWidgets caches the best size. Dropping the cached value makes the next call measure
        // the label again in the current font.
        button->InvalidateBestSize();
        EXPECT_GE(button->GetSize().x, button->GetBestSize().x) << id;
    }
    const wxRect area = wxDisplay(0u).GetClientArea();
    EXPECT_TRUE(area.Contains(frame->GetRect()))
        << frame->GetRect().width << "x" << frame->GetRect().height;
}

// Only the two limits are run, as the sizes most likely to cut a text or push the window off the
// screen.
INSTANTIATE_TEST_SUITE_P(Sizes, MainWindowFontSize, ::testing::Values(MinFontSize, MaxFontSize),
                         [](const auto& info) { return "Points" + std::to_string(info.param); });

}  // namespace
