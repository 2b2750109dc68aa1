// The main window opens the check-up, and a row of it opens the site's form.
#include "PasswordCheckUp.h"
#include "SiteListFixture.h"
#include "WebSite.h"

#include <wx/button.h>

namespace {

using gui::Find;

class CheckPasswords : public SiteListTest {};

TEST_F(CheckPasswords, OpensFromTheCommandGridAndARowOpensItsSite)
{
    DataFileSnapshot s = Sites(3);  // weak passwords: pw0, pw1, pw2
    Clavorium* frame = StartUnlocked(s);
    wxButton* button = Find<wxButton>(frame, ID_CHECK_PASSWORDS);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->IsShown());
    std::vector<Finding> shown;
    bool paused = false;
    wxString opened;
    gui::ModalScript script;
    // Both steps are queued before the click, because the click does not return until the dialogs
    // it leads to have closed.
    script.Then([&](wxDialog* d) {
        auto* checkUp = static_cast<PasswordCheckUp*>(d);
        shown = checkUp->Shown();
        // The pause has to be read while the check-up is open and kept in a local, since the timer
        // is expected to be running again once the click returns.
        paused = !frame->IsShutdownTimerRunning();
        checkUp->OpenRow(0);
        d->EndModal(wxID_CANCEL);
    });
    script.Then([&](wxDialog* d) {
        opened = gui::Find<wxTextCtrl>(d, ID_WEBSITE_NAME)->GetValue();
        d->EndModal(wxID_CANCEL);
    });
    gui::Click(button);
    EXPECT_TRUE(script.Done());
    // Stops the test here when nothing was found, as front() on an empty vector is undefined.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().Kind, FindingKind::Weak);
    EXPECT_EQ(opened, shown.front().Site);
    EXPECT_TRUE(paused);
    EXPECT_TRUE(frame->IsShutdownTimerRunning());
}

}  // namespace
