// Work that takes a while runs off the event loop, under a modal window that
// shows it is working; work that ends at once shows nothing.
#include "GuiHarness.h"
#include "WorkingWindow.h"

#include <wx/activityindicator.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

// Counts the working windows that come up.
class WorkingWindows : public wxModalDialogHook {
public:
    // The hook is registered for as long as the object lives. As a fixture member it is built anew
    // for each test, so Seen starts at 0.
    WorkingWindows() { Register(); }
    ~WorkingWindows() override { Unregister(); }
    int Seen = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        Seen += dynamic_cast<WorkingWindow*>(dialog) != nullptr ? 1 : 0;
        // wxID_NONE lets the dialog open as usual; another value would be returned from ShowModal
        // without showing it.
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

// Gives the working window now on screen, or null. The IsShown check passes over one that is
// hidden but not yet deleted.
WorkingWindow* ShownWorkingWindow()
{
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* working = dynamic_cast<WorkingWindow*>(window); working && working->IsShown()) {
            return working;
        }
    }
    return nullptr;
}

class RunWhileWorkingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(500, 400), wxSize(300, 200));
        Owner->Show();
    }
    void TearDown() override
    {
        Owner->Destroy();
        // Destroy only schedules a top-level window for deletion, so the loop runs briefly to let
        // it go before the next test.
        gui::Pump(20);
    }
    wxFrame* Owner = nullptr;
    WorkingWindows Hook;
};

TEST_F(RunWhileWorkingTest, LongWorkLeavesTheEventLoopRunningUnderAWorkingWindow)
{
    // Atomic because the timer handler sets it on the event loop's thread while the work reads it
    // on another.
    std::atomic<bool> released{false};
    int ticks = 0;
    bool indicatorRunning = false;
    wxString text;
    wxTimer timer;
    // Lets the work go only after the loop has run a while, so that work run
    // on the loop itself would never be let go.
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ++ticks;
        // At 20 ms a tick, tick 20 comes about 400 ms after the start, when the window is expected
        // to be up. It is inspected there because the work is released at tick 25, about 100 ms
        // later.
        if (WorkingWindow* window = ShownWorkingWindow(); window && ticks == 20) {
            auto* indicator = gui::Find<wxActivityIndicator>(window, WorkingWindow::ID_INDICATOR);
            indicatorRunning = indicator->IsRunning();
            text = gui::Find<wxStaticText>(window, WorkingWindow::ID_TEXT)->GetLabel();
            gui::Screenshot("working-window");
        }
        if (ticks == 25) {
            released = true;
        }
    });
    timer.Start(20);
    bool workDone = false;
    RunWhileWorking(Owner, "Opening what another computer saved...", [&] {
        // The wait is bounded: 1000 rounds of 5 ms, so at least 5 seconds. If the work blocked the
        // event loop, the timer could not fire, released would stay false and the test would fail
        // instead of hanging.
        for (int waited = 0; !released && waited < 5000; waited += 5) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        workDone = released;
    });
    timer.Stop();
    EXPECT_TRUE(workDone);
    EXPECT_EQ(Hook.Seen, 1);
    EXPECT_TRUE(indicatorRunning);
    EXPECT_EQ(text, "Opening what another computer saved...");
    // The window must already be gone from the screen when the call returns, not at some later
    // turn of the loop.
    EXPECT_EQ(ShownWorkingWindow(), nullptr);
}

TEST_F(RunWhileWorkingTest, QuickWorkShowsNoWindow)
{
    int runs = 0;
    // The counter shows that work too short for a window is still run, and run just once.
    RunWhileWorking(Owner, "Opening what another computer saved...", [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Hook.Seen, 0);
}

TEST_F(RunWhileWorkingTest, AFailureOfTheWorkReachesTheCaller)
{
    EXPECT_THROW(RunWhileWorking(Owner, "Opening what another computer saved...",
                                 [] {
                                     // 400 ms is long enough for the window to appear, so the
                                     // exception has to close it and still come out of
                                     // RunWhileWorking with its type intact.
                                     std::this_thread::sleep_for(std::chrono::milliseconds(400));
                                     throw std::runtime_error("no memory");
                                 }),
                 std::runtime_error);
    EXPECT_EQ(Hook.Seen, 1);
}

}  // namespace
