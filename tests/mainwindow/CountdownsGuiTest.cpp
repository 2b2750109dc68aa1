/*
 * Checks the main window's two count-downs, the red box that closes the program and the green box
 * that empties the clipboard after a password was copied, against what can get in their way: an
 * open message box, a busy clipboard, a minimised window, a new selection or a close. Outside the
 * closing cases the tests switch to ticks by hand before the window starts, and PassSeconds then
 * moves both count-downs. Modal steps are queued in a script before the click that opens the
 * dialog. The data file is read back only after WaitClosed has seen the window go.
 */
#include "AppPassword.h"
#include "SiteListFixture.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>

#include <functional>
#include <string>

namespace {

using gui::Find;

// Holds the clipboard open, as another part of the program would, so that
// the program's own attempts to open it fail.
class ClipboardHeld {
public:
    // wx asserts when an open clipboard is opened again. With the handler off, the program's own
    // Open simply returns false, which is the failure the tests want to see handled.
    ClipboardHeld() : Previous(wxSetAssertHandler(nullptr)) { wxTheClipboard->Open(); }
    ~ClipboardHeld()
    {
        wxTheClipboard->Close();
        wxSetAssertHandler(Previous);
    }
    // A copy would close the clipboard and put the assert handler back a second time.
    ClipboardHeld(const ClipboardHeld&) = delete;
    ClipboardHeld& operator=(const ClipboardHeld&) = delete;

private:
    wxAssertHandler_t Previous;
};

void SendIconize(Clavorium* frame, bool minimised)
{
    // ProcessEvent runs the handlers before it returns, so the count-down can be read right after
    // the call, without waiting for a window manager to minimise anything.
    wxIconizeEvent event(frame->GetId(), minimised);
    event.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(event);
}

// The count-downs' seconds pass by hand.
class Countdowns : public SiteListTest {
protected:
    void SetUp() override
    {
        SiteListTest::SetUp();
        // Done before a test starts its window, so no real second can slip into the counts.
        TicksByHand();
    }
};

TEST_F(Countdowns, TheShutdownWaitsUnderARealMessageBox)
{
    DataFileSnapshot s = Sites(40);  // long enough for the letter picker
    s.Parameters.SecondsToShutApplication = "2";
    Clavorium* frame = StartUnlocked(s);
    bool onScreen = false;
    bool aliveUnderBox = false;
    gui::ModalScript script;
    script
        .Then([](wxDialog* picker) {
            wxWindow* panel = picker->GetChildren().front();
            wxMouseEvent release(wxEVT_LEFT_UP);
            release.SetEventObject(panel);
            release.m_x = 10;  // A: no site begins with it, so "No items" follows
            release.m_y = 10;
            panel->GetEventHandler()->ProcessEvent(release);
        })
        .Shown([&](wxDialog* box) {
            // The ticks below prove something only if the native box is really up, so its
            // appearance is awaited first and judged at the end of the test.
            onScreen = gui::WaitUntil([&] { return gui::MessageBoxOnScreen(box); }, 2000);
            gui::Screenshot("no-items-under-countdown");
            // The delay is 2 seconds, so two ticks bring the count to 0 while the box still blocks
            // the close.
            PassSeconds(2);
            EXPECT_EQ(frame->GetShutdownCountdown(), 0);
            PassSeconds(2);  // ticks at zero while the box is still open
            // The box was opened from the frame's own click handling, which is still on the stack
            // here; a frame destroyed now would be gone when that code resumes.
            aliveUnderBox = Alive(frame);
            gui::EndMessageBox(box);
        });
    gui::Click(Find<wxButton>(frame, ID_LETTERS));
    ASSERT_EQ(script.MessageTexts(), std::vector<wxString>{"No items"});
    EXPECT_TRUE(onScreen);
    EXPECT_TRUE(aliveUnderBox);
    PassSeconds(1);  // the first tick once the box has ended closes
    EXPECT_TRUE(WaitClosed(frame, 3000));
    EXPECT_EQ(ReadBack().Verdict, DataFileVerdict::Ok);
}

// Ways the red box resumes after a pause.
struct ResumeCase {
    const char* Name;
    std::function<void(Clavorium*)> PauseAndResume;
};

// gtest prints a parameter through PrintTo when there is one; otherwise a failure would show this
// struct as raw bytes.
void PrintTo(const ResumeCase& c, std::ostream* out)
{
    *out << c.Name;
}

class ResumeOnFirstStart : public SiteListTest, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(ResumeOnFirstStart, RestartsTheRedBoxThatNeverRanFromItsFullValue)
{
    TicksByHand();
    gui::ModalScript script;
    // A first start shows two dialogs in a row: one answered with OK, then the prompt where the
    // new password is typed in two rows that must agree.
    script.Answer(wxID_OK).Then([](wxDialog* d) {
        gui::Type(Find<wxTextCtrl>(d, AppPassword::ID_ROW2_MASKED), "pw");
        gui::Type(Find<wxTextCtrl>(d, AppPassword::ID_ROW3_MASKED), "pw");
        gui::Click(Find<wxWindow>(d, wxID_OK));
    });
    Clavorium* frame = StartAndWait(script);
    ASSERT_TRUE(frame->StartupFinished());
    ASSERT_EQ(frame->GetShutdownCountdown(), 0);  // not started on a first start

    GetParam().PauseAndResume(frame);
    // The count was 0 before the pause, so resuming at the paused value would leave it at 0; it
    // has to start from the full 120, and one tick then gives 119.
    EXPECT_EQ(frame->GetShutdownCountdown(), 120);
    PassSeconds(1);
    EXPECT_TRUE(Alive(frame));
    EXPECT_EQ(frame->GetShutdownCountdown(), 119);
}

INSTANTIATE_TEST_SUITE_P(RedBox, ResumeOnFirstStart,
                         ::testing::Values(ResumeCase{"KeepOpenCleared",
                                                      [](Clavorium* frame) {
                                                          auto* keepOpen =
                                                              Find<wxCheckBox>(frame, ID_KEEP_OPEN);
                                                          // The first click ticks the box and pauses the
                                                          // count-down, the second clears it and resumes.
                                                          gui::Click(keepOpen);
                                                          gui::Click(keepOpen);
                                                      }},
                                           ResumeCase{"Restored",
                                                      [](Clavorium* frame) {
                                                          SendIconize(frame, true);
                                                          SendIconize(frame, false);
                                                      }}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Countdowns, MinimisingPausesTheRedBoxAndRestoringResumesIt)
{
    Clavorium* frame = StartUnlocked(Sites(3));
    SendIconize(frame, true);
    // The value is read after minimising, so the test depends on no particular delay: three ticks
    // must leave it alone, and one tick after restoring must take off exactly one.
    const int paused = frame->GetShutdownCountdown();
    PassSeconds(3);
    EXPECT_EQ(frame->GetShutdownCountdown(), paused);
    SendIconize(frame, false);
    PassSeconds(1);
    EXPECT_EQ(frame->GetShutdownCountdown(), paused - 1);
}

TEST_F(Countdowns, ABusyClipboardCopiesNothingAndStartsNoGreenBox)
{
    Clavorium* frame = StartUnlocked(Sites(3));
    gui::Select(List(frame), 1);
    // A known text goes in first, so that a failed copy which emptied the clipboard would be
    // noticed as well as one which replaced its text.
    OtherClientCopies("before");
    gui::ModalScript script;
    script.Answer(wxID_OK);
    {
        ClipboardHeld held;
        gui::Click(Find<wxButton>(frame, ID_COPY_PASSWORD));
    }
    EXPECT_EQ(script.MessageTexts(),
              std::vector<wxString>{"The clipboard is not available; nothing was copied."});
    EXPECT_EQ(ClipboardText(), "before");
    EXPECT_EQ(Field(frame, ID_ERASE_COUNT)->GetValue(), "");
    EXPECT_TRUE(Find<wxButton>(frame, ID_SETTINGS)->IsEnabled());
    // A count-down started in spite of the failed copy would still be above zero after a single
    // tick.
    PassSeconds(1);
    EXPECT_EQ(frame->GetEraseCountdown(), 0);
}

TEST_F(Countdowns, AnEraseThatFindsTheClipboardBusyTriesAgain)
{
    // The second argument is the erase delay, here 2 seconds.
    Clavorium* frame = StartUnlocked(Sites(3, "2"));
    gui::Select(List(frame), 0);
    gui::Click(Find<wxButton>(frame, ID_COPY_PASSWORD));
    ASSERT_EQ(ClipboardText(), "pw0");
    {
        ClipboardHeld held;
        PassSeconds(2);
        // The count runs out while the clipboard is held, so the erase stays pending at 0: the
        // third tick fails as well and leaves pw0, and the first tick after the release empties
        // the clipboard.
        ASSERT_EQ(frame->GetEraseCountdown(), 0);
        PassSeconds(1);  // one more tick with the clipboard busy
        EXPECT_EQ(ClipboardText(), "pw0");
    }
    PassSeconds(1);
    EXPECT_TRUE(gui::WaitUntil([&] { return ClipboardText().empty(); }, 3000));
    EXPECT_EQ(Field(frame, ID_ERASE_COUNT)->GetValue(), "");
}

TEST_F(Countdowns, ASelectionBeforeTheEraseReplacesThePasswordAndIsErasedInstead)
{
    Clavorium* frame = StartUnlocked(Sites(3, "2"));
    gui::Select(List(frame), 0);
    gui::Click(Find<wxButton>(frame, ID_COPY_PASSWORD));
    ASSERT_EQ(ClipboardText(), "pw0");
    // With a copied password still waiting to be erased, selecting another row puts that row's ann
    // on the clipboard in its place. Two ticks later the count is at 0 and ann has to go too,
    // although it is not the text the count began with.
    gui::Select(List(frame), 1);
    EXPECT_EQ(ClipboardText(), "ann");
    PassSeconds(1);
    EXPECT_EQ(ClipboardText(), "ann");
    PassSeconds(1);
    ASSERT_EQ(frame->GetEraseCountdown(), 0);
    EXPECT_TRUE(gui::WaitUntil([&] { return ClipboardText().empty(); }, 2000));
}

// Ways the user closes the window.
struct CloseCase {
    const char* Name;
    std::function<void(Clavorium*)> Close;
};

void PrintTo(const CloseCase& c, std::ostream* out)
{
    *out << c.Name;
}

class ClosingWithACopy : public SiteListTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosingWithACopy, EmptiesThePendingPasswordAndSaves)
{
    // With a delay of 30 seconds the erase is still far off when the window closes, so an empty
    // clipboard afterwards is the work of the close itself.
    Clavorium* frame = StartUnlocked(Sites(3, "30"));
    gui::Select(List(frame), 2);
    gui::Click(Find<wxButton>(frame, ID_COPY_PASSWORD));
    ASSERT_EQ(ClipboardText(), "pw2");
    GetParam().Close(frame);
    ASSERT_TRUE(WaitClosed(frame));
    EXPECT_EQ(ClipboardText(), "");
    const ParsedDataFile file = ReadBack();
    ASSERT_EQ(file.Verdict, DataFileVerdict::Ok);
    EXPECT_EQ(file.Sites[2].AccessCount, 1);  // the selection reached the file
}

INSTANTIATE_TEST_SUITE_P(Pending, ClosingWithACopy,
                         ::testing::Values(CloseCase{"Quit",
                                                     [](Clavorium* frame) {
                                                         gui::Click(Find<wxButton>(frame, ID_QUIT));
                                                     }},
                                           CloseCase{"CloseBox",
                                                     [](Clavorium* frame) { frame->Close(); }}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
