// The "Check passwords" window: its findings, and the breach look-ups that
// happen only when asked.
#include "GuiHarness.h"
#include "DataFile.h"
#include "PasswordCheckUp.h"
#include "TempFolder.h"
#include "UiHelpers.h"
#include "UpdateSite.h"
#include "WorkingDatabase.h"

#include <wx/button.h>
#include <wx/datetime.h>
#include <wx/listctrl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

namespace {

// Position matters: the first is the weak one, shared by Bank and Mail and reported as breached by
// the test server and the hash file; the second belongs to Wiki, the third to Shop.
const char* const kPasswords[] = {"qwerty", "q7Wm4Lp2Xz9Rt", "aB7iJ4kN2bG4iM1eP3pM"};

// Each test gets a database with four sites that give six findings: Bank has a weak, reused
// password and an http address, Mail the same password, Wiki an old one, Shop nothing to report.
// Tests drive the window through Run and read its list with Rows.
class CheckUpWindow : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        const wxString today = wxDateTime::Now().Format("%Y-%m-%dT00:00:00");
        Db.Open();
        Db.InsertNewSite({"Bank", "http://bank.example", "ann", kPasswords[0], today, "EmptyData"});
        Db.InsertNewSite(
            {"Mail", "https://mail.example", "ann", kPasswords[0], today, "EmptyData"});
        // As read from a file written then: last changed when last stamped.
        Db.InsertSite({"Wiki", "https://wiki.example", "bob", kPasswords[1], "2020-01-01T00:00:00",
                       "EmptyData", 0, VersionFromTimeStamp("2020-01-01T00:00:00")});
        Db.InsertNewSite(
            {"Shop", "https://shop.example", "bob", kPasswords[2], today, "EmptyData"});
    }

    PasswordCheckUpDTX Dtx()
    {
        PasswordCheckUpDTX dtx;
        dtx.Database = &Db;
        // Leaves no service address in place; BreachLookUp fills in that of its local server.
        dtx.Breaches.RangeUrl.clear();
        return dtx;
    }

    // Runs the window; action drives it, then it is closed.
    void Run(const PasswordCheckUpDTX& dtx, const std::function<void(PasswordCheckUp*)>& action,
             int messages = 0)
    {
        // ShowModal blocks until the window closes, so what is to be done to it is queued first.
        // The first step is for the window itself, hence the unchecked cast; messages is the
        // number of message boxes the action will raise, each answered with OK.
        gui::ModalScript script;
        script.Then([&](wxDialog* d) {
            action(static_cast<PasswordCheckUp*>(d));
            if (d->IsModal()) {
                d->EndModal(wxID_CANCEL);
            }
        });
        for (int i = 0; i < messages; ++i) {
            script.Answer(wxID_OK);
        }
        PasswordCheckUp dialog(nullptr);
        dialog.SetData(dtx);
        dialog.ShowModal();
        Messages.clear();
        for (const gui::SeenMessage& message : script.Messages()) {
            Messages.push_back(message.Caption + ": " + message.Text);
        }
    }

    // Joins the three columns, kind, site and detail, into one line such as "Old | Wiki |
    // unchanged since 2020-01-01".
    static std::vector<std::string> Rows(PasswordCheckUp* d)
    {
        std::vector<std::string> rows;
        wxListCtrl* list = d->List();
        for (long row = 0; row < list->GetItemCount(); ++row) {
            rows.push_back(
                std::string((list->GetItemText(row, 0) + " | " + list->GetItemText(row, 1) + " | " +
                             list->GetItemText(row, 2))
                                .utf8_str()));
        }
        return rows;
    }

    static void ShowsNoPassword(PasswordCheckUp* d)
    {
        for (const std::string& row : Rows(d)) {
            for (const char* password : kPasswords) {
                // The joined cells put a blank before the second and third text, so the search
                // with a leading blank finds a password at the start of either or as a word
                // inside.
                EXPECT_EQ(row.find(std::string(" ") + password), std::string::npos) << row;
            }
        }
    }

    WorkingDatabase Db;
    // Filled by Run once the window is closed, as "caption: text"; check it after Run, not inside
    // the action.
    std::vector<wxString> Messages;
};

TEST_F(CheckUpWindow, ListsTheFindingsMostSeriousFirstWithoutAPassword)
{
    Run(Dtx(), [](PasswordCheckUp* d) {
        EXPECT_EQ(Rows(d),
                  (std::vector<std::string>{
                      "Weak | Bank | too guessable", "Weak | Mail | too guessable",
                      "Reused | Bank | also used by Mail", "Reused | Mail | also used by Bank",
                      "Not encrypted (http://) | Bank | the address sends the password "
                      "unencrypted",
                      "Old | Wiki | unchanged since 2020-01-01"}));
        EXPECT_EQ(AccessibleName(d->List()), "Findings");
        ShowsNoPassword(d);
        gui::Screenshot("check-passwords");
    });
}

// Every column is as wide as its widest text: nothing is cut to "...".
TEST_F(CheckUpWindow, ColumnsFitTheirContents)
{
    PasswordCheckUpDTX dtx = Dtx();
    // A large font, so that the widths have to be worked out from the text as drawn.
    dtx.Font = wxFont(wxFontInfo(16).Family(wxFONTFAMILY_SWISS));
    Run(dtx, [](PasswordCheckUp* d) {
        wxListCtrl* list = d->List();
        // Without a row the loops below would pass having compared nothing.
        ASSERT_GT(list->GetItemCount(), 0);
        for (int column = 0; column < list->GetColumnCount(); ++column) {
            for (long row = 0; row < list->GetItemCount(); ++row) {
                const wxString text = list->GetItemText(row, column);
                EXPECT_GE(list->GetColumnWidth(column), list->GetTextExtent(text).x) << text;
            }
        }
    });
}

TEST_F(CheckUpWindow, ARowOpensItsSiteAndTheCheckRunsAgainAfterASave)
{
    PasswordCheckUpDTX dtx = Dtx();
    std::vector<wxString> opened;
    // Stands in for the site's edit window: it saves a new strong password stamped now and returns
    // true, after which the window is expected to check again.
    dtx.OpenSite = [&](const wxString& site) {
        opened.push_back(site);
        // A new password: only that renews it, not a save of the same one.
        Db.OverwriteSite({"Wiki", "https://wiki.example", "bob", "Zx8#Wq4!Lm2@Rt6v",
                          wxDateTime::Now().Format("%Y-%m-%dT%H:%M:%S"), "EmptyData", 0});
        return true;
    };
    Run(dtx, [](PasswordCheckUp* d) {
        // Old is the last kind in the list and Wiki the sole old site, so its row is the last:
        // index 5 of 6 findings.
        ASSERT_EQ(d->Shown().back().Site, "Wiki");
        d->OpenRow(static_cast<long>(d->Shown().size()) - 1);
        EXPECT_EQ(d->Shown().size(), 5u);  // Wiki is no longer old
    });
    EXPECT_EQ(opened, std::vector<wxString>{"Wiki"});
}

// Adds a local server that answers range requests: the path ends in the first 5 of the hash's 40
// hex digits, and the body lists the remaining 35 with a count for each match.
class BreachLookUp : public CheckUpWindow {
protected:
    void SetUp() override
    {
        CheckUpWindow::SetUp();
        Server = std::make_unique<update_test::Site>(File("service"));
        // An answer for every prefix asked: padding lines, and "qwerty" seen 42 times.
        for (const char* password : kPasswords) {
            const std::string hash = PasswordSha1(password);
            std::string body = "0018A45C4D1DEF81644B54AB7F969B88D65:0\r\n";
            // The other two answers hold just lines with a count of 0, so Wiki and Shop must not
            // turn up as breached.
            if (std::string(password) == kPasswords[0]) {
                body += hash.substr(5) + ":42\r\n";
            }
            body += "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF:0";
            Server->Put("range/" + hash.substr(0, 5), body);
        }
        Server->Start();
    }
    PasswordCheckUpDTX OnlineDtx()
    {
        PasswordCheckUpDTX dtx = Dtx();
        dtx.Breaches.RangeUrl = Server->Url("range/");
        dtx.Breaches.TrustStoreFile = Server->TrustStore();
        return dtx;
    }
    std::unique_ptr<update_test::Site> Server;
};

TEST_F(BreachLookUp, AsksOnlineOnlyWhenPressedAndSendsOnlyFivePrefixCharacters)
{
    Run(OnlineDtx(), [&](PasswordCheckUp* d) {
        // Half a second of event handling gives an unwanted request time to reach the server.
        gui::Pump(500);
        EXPECT_EQ(Server->Requests(), "");  // opening the window asks nothing
        gui::Click(gui::Find<wxButton>(d, ID_CHECK_UP_ONLINE));
        // The answers arrive while events are handled, so the test waits up to ten seconds.
        // Breached findings sort first, so the front one shows when they are in.
        ASSERT_TRUE(gui::WaitUntil([&] { return d->Shown().front().Kind == FindingKind::Breached; },
                                   10000));
        const std::vector<std::string> rows = Rows(d);
        EXPECT_EQ(rows[0], "Breached | Bank | seen 42 times in breaches");
        EXPECT_EQ(rows[1], "Breached | Mail | seen 42 times in breaches");
        EXPECT_EQ(rows[2], "Weak | Bank | too guessable");
        ShowsNoPassword(d);
    });
    EXPECT_EQ(Messages, std::vector<wxString>{});
    std::istringstream lines(Server->Requests());
    std::string line;
    std::set<std::string> asked;
    while (std::getline(lines, line)) {
        EXPECT_TRUE(std::regex_match(line, std::regex("GET /range/[0-9A-F]{5} Add-Padding: true")))
            << line;
        asked.insert(line);
    }
    EXPECT_EQ(asked.size(), 3u);  // one request per prefix, "password" asked once for two sites
}

TEST_F(BreachLookUp, AServiceThatFailsChangesNothingAndSaysSo)
{
    PasswordCheckUpDTX dtx = OnlineDtx();
    dtx.Breaches.RangeUrl = Server->Url("nowhere/");
    Run(
        dtx,
        [&](PasswordCheckUp* d) {
            const std::size_t before = d->Shown().size();
            gui::Click(gui::Find<wxButton>(d, ID_CHECK_UP_ONLINE));
            EXPECT_EQ(d->Shown().size(), before);
        },
        1);
    EXPECT_EQ(Messages, std::vector<wxString>{"Message: The breached-password service could not "
                                              "be reached; nothing was changed."});
}

TEST_F(CheckUpWindow, LooksUpAChosenFileOfHashes)
{
    {
        // The inner block closes the stream, so the lines are on disk before the window reads
        // them. They are in ascending order of hash; binary mode keeps the line ends as written.
        std::ofstream out(std::string(File("pwned.txt").fn_str()), std::ios::binary);
        out << "0000000000000000000000000000000000000001:5\r\n"
            << PasswordSha1(kPasswords[0]) << ":7\r\n"
            << "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF:3\r\n";
    }
    PasswordCheckUpDTX dtx = Dtx();
    // Takes the place of the file dialog, which would wait for a user.
    dtx.ChooseBreachFile = [&] { return File("pwned.txt"); };
    Run(dtx, [](PasswordCheckUp* d) {
        gui::Click(gui::Find<wxButton>(d, ID_CHECK_UP_FILE));
        const std::vector<std::string> rows = Rows(d);
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(rows[0], "Breached | Bank | seen 7 times in breaches");
        EXPECT_EQ(rows[1], "Breached | Mail | seen 7 times in breaches");
    });
}

}  // namespace
