// Addresses open through xdg-open, one argument, never a shell; when no
// browser takes one the program says so in its own words.
#include "Browser.h"
#include "DialogCases.h"
#include "MainWindowFixture.h"
#include "SiteListView.h"
#include "WebSite.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/hyperlink.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The three routes by which an address reaches xdg-open: a click on the main window's link, the
// selection of a site alone, and the test link of the website form.
enum class Where { ConnectLink, AutoConnect, TestUrl };

// OpenerExit becomes the exit status of the fake script, and Message tells whether exactly one
// message box or none at all must follow.
struct BrowserCase {
    const char* Name;
    Where Link;
    int OpenerExit;  // what the stand-in xdg-open answers: 3 when no browser is there
    bool Message;
};

const BrowserCase kCases[] = {
    {"ConnectLinkWithoutBrowser", Where::ConnectLink, 3, true},
    {"ConnectLinkOpened", Where::ConnectLink, 0, false},
    {"ConnectOnSelectionWithoutBrowser", Where::AutoConnect, 3, true},
    {"TestUrlWithoutBrowser", Where::TestUrl, 3, true},
    {"TestUrlOpened", Where::TestUrl, 0, false},
};

// An address a shell would split and run a command from.
const char* const kAddress = "https://example.org/a b';touch x&$(touch x)";

class BrowserOpening : public MainWindowTest, public ::testing::WithParamInterface<BrowserCase> {
protected:
    // The base set-up runs first because Folder belongs to that fixture. The PATH must be changed
    // before a test body starts the program.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        const wxString bin = Folder + "/bin";
        wxMkdir(bin);
        Arguments = bin + "/arguments";
        // The script writes each argument on a line of its own, then exits with the case's status.
        // An address split into two arguments would give two lines and fail the comparison with
        // the address plus one newline.
        wxFFile script(bin + "/xdg-open", "w");
        script.Write(wxString::Format("#!/bin/sh\nprintf '%%s\\n' \"$@\" > '%s'\nexit %d\n",
                                      Arguments, GetParam().OpenerExit));
        script.Close();
        // A newly written file has no execute permission. The call is synchronous so that the
        // script can be run before anything looks for it.
        wxExecute(wxString::Format("chmod 755 '%s/xdg-open'", bin), wxEXEC_SYNC);
        wxGetEnv("PATH", &SavedPath);
        // The test's folder goes in front, so the search finds this xdg-open before an installed
        // one.
        wxSetEnv("PATH", bin + ":" + SavedPath);
    }

    void TearDown() override
    {
        // The environment belongs to the whole process, so later tests would otherwise still
        // search this folder.
        wxSetEnv("PATH", SavedPath);
        MainWindowTest::TearDown();
    }

    // What the stand-in was given, once it has run.
    wxString Given()
    {
        // On a timeout the result is empty, which makes the caller's comparison fail.
        if (!gui::WaitUntil([&] { return wxFileExists(Arguments); })) {
            return wxString();
        }
        // The shell creates the file before printf fills it, so its existence alone does not mean
        // that the text is there.
        gui::Pump(100);
        wxString text;
        wxFFile(Arguments).ReadAll(&text);
        return text;
    }

    wxString Arguments;
    wxString SavedPath;
};

TEST_P(BrowserOpening, SaysWhenNoBrowserTookTheAddress)
{
    const BrowserCase& param = GetParam();
    // Made once the windows before it are open: every script sees every dialog.
    std::unique_ptr<gui::ModalScript> script;
    auto expectMessage = [&] {
        script = std::make_unique<gui::ModalScript>();
        script->Answer(wxID_OK);
    };
    // An expected message ends the wait as soon as it comes, within 5000 ms. When none is expected
    // the full 500 ms pass, which gives an unwanted one time to show up.
    auto waitForMessage = [&] {
        gui::WaitUntil([&] { return !script->Messages().empty(); }, param.Message ? 5000 : 500);
    };
    if (param.Link == Where::TestUrl) {
        WebSiteDTX dtx;
        dtx.Database = &dialogs::Database();
        dtx.KnownLoginIds = &dialogs::KnownIds;
        dtx.OwnerX = 1200;
        WebSite dialog(nullptr);
        dialog.SetData(dtx);
        gui::ModalScript form;
        // This runs inside ShowModal below, so the message script is made only once the form is
        // open.
        form.Then([&](wxDialog* d) {
            expectMessage();
            gui::Type(gui::Find<wxTextCtrl>(d, ID_WEBSITE_URL), kAddress);
            gui::Click(gui::Find<wxHyperlinkCtrl>(d, ID_WEBSITE_TEST_URL));
            EXPECT_EQ(Given(), wxString(kAddress) + "\n");
            waitForMessage();
            d->EndModal(wxID_CANCEL);
        });
        dialog.ShowModal();
    } else {
        DataFileSnapshot s = Snapshot("pw", 1);
        s.Sites[0].SiteUrl = kAddress;
        if (param.Link == Where::AutoConnect) {
            s.Parameters.AutoConnect = "OUI";
        }
        Clavorium* frame = StartUnlocked(s);
        // The script must exist before the selection, since with AutoConnect the selection alone
        // opens the address.
        expectMessage();
        gui::Select(gui::Find<SiteListView>(frame, ID_SITE_LIST), 0);
        if (param.Link == Where::ConnectLink) {
            gui::Click(gui::Find<wxHyperlinkCtrl>(frame, ID_CONNECT_LINK));
        }
        EXPECT_EQ(Given(), wxString(kAddress) + "\n");
        waitForMessage();
    }
    if (param.Message) {
        // The count is asserted first, because reading element 0 of an empty list would be
        // invalid.
        ASSERT_EQ(script->MessageTexts().size(), 1u);
        EXPECT_EQ(script->MessageTexts()[0], NoBrowserMessage());
    } else {
        EXPECT_TRUE(script->Messages().empty());
    }
    // Both commands hidden in the address would create x in the working directory if a shell ran
    // them.
    EXPECT_FALSE(wxFileExists("x"));
}

INSTANTIATE_TEST_SUITE_P(Links, BrowserOpening, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
