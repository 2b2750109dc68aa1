// Every window driven by the keyboard alone: Tab reaches each control, and
// each button and labelled field has a mnemonic of its own.
#include "ClipboardErased.h"
#include "DialogCases.h"
#include "GuiHarness.h"
#include "KeyboardWalk.h"
#include "MainWindowFixture.h"
#include "PasswordCheckUp.h"
#include "RemovedSites.h"
#include "WebSite.h"
#include "WorkingDatabase.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using keys::MnemonicProblems;
using keys::UnreachedByTab;

using dialogs::Database;
using dialogs::KnownIds;
using dialogs::Modal;
using dialogs::WindowCase;

// The same with an earlier password of Shop, so that the website form shows it.
WorkingDatabase& DatabaseWithHistory()
{
    WorkingDatabase& db = Database();
    if (db.EarlierVersions("Shop").empty()) {
        SiteRecord shop = db.ReadSite("Shop").value();
        shop.UserPassword = "654321";
        db.OverwriteSite(shop);
    }
    return db;
}

// The same with a removed site, so that Restore can be reached.
WorkingDatabase& DatabaseWithRemovedSite()
{
    WorkingDatabase& db = Database();
    if (db.RemovedSites().empty()) {
        db.InsertNewSite({"Gone", "http://gone.example.com", "ann", "1", "2020-01-01T10:00:00",
                          "EmptyData"});
        db.RemoveSite("Gone");
    }
    return db;
}

// Beside the common dialogs: the website form with a history, the removed
// sites, the notice, the check-up and the prompt.
const WindowCase kOwnWindows[] = {
    {"WebsiteWithHistory",
     [](const auto& inspect) {
         WebSiteDTX dtx;
         dtx.Database = &DatabaseWithHistory();
         dtx.KnownLoginIds = &KnownIds;
         dtx.OwnerX = 1200;
         dtx.Mode = WebSiteModifyMode;
         dtx.SiteName = "Shop";
         WebSite dialog(nullptr);
         dialog.SetData(dtx);
         Modal(dialog, inspect);
     }},
    {"RemovedSites",
     [](const auto& inspect) {
         RemovedSites dialog(nullptr, DatabaseWithRemovedSite());
         Modal(dialog, inspect);
     }},
};

const std::vector<WindowCase> kWindows = [] {
    std::vector<WindowCase> windows = dialogs::Common();
    const std::vector<WindowCase> occasional = dialogs::Occasional();
    windows.insert(windows.end(), occasional.begin(), occasional.end());
    windows.insert(windows.end(), std::begin(kOwnWindows), std::end(kOwnWindows));
    return windows;
}();

class EveryWindowByKeyboard : public ::testing::TestWithParam<WindowCase> {};

TEST_P(EveryWindowByKeyboard, TabReachesEveryControl)
{
    bool inspected = false;
    GetParam().Open([&](wxWindow* window) {
        inspected = true;
        const auto unreached = UnreachedByTab(window);
        EXPECT_TRUE(unreached.empty()) << ::testing::PrintToString(unreached);
    });
    EXPECT_TRUE(inspected);
}

TEST_P(EveryWindowByKeyboard, EachButtonAndLabelHasAMnemonicOfItsOwn)
{
    bool inspected = false;
    GetParam().Open([&](wxWindow* window) {
        inspected = true;
        const auto problems = MnemonicProblems(window);
        EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    });
    EXPECT_TRUE(inspected);
}

INSTANTIATE_TEST_SUITE_P(Windows, EveryWindowByKeyboard, ::testing::ValuesIn(kWindows),
                         [](const auto& info) { return std::string(info.param.Name); });

class MainWindowByKeyboard : public MainWindowTest {};

TEST_F(MainWindowByKeyboard, TabReachesEveryControlAndEachButtonHasAMnemonic)
{
    DataFileSnapshot s = Snapshot("pw", 40);  // enough for "ABC"
    s.Sites[0].AdditionalData = "TOTP: GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";
    Clavorium* frame = StartUnlocked(s);
    ASSERT_TRUE(frame->StartupFinished());
    gui::Select(gui::Find<wxWindow>(frame, ID_SITE_LIST), 0);  // the numbered steps show
    gui::Pump(100);
    const auto unreached = UnreachedByTab(frame);
    EXPECT_TRUE(unreached.empty()) << ::testing::PrintToString(unreached);
    const auto problems = MnemonicProblems(frame);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

}  // namespace
