// The red and the green box on a clock a test advances, without a display.
#include "CountdownRules.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The cases below pass these to the boxes, and their expected numbers are worked out from them:
// three seconds after a restart the red box shows 120 - 3 = 117. A changed value shifts those
// numbers.
constexpr long Full = 120;  // SecondsToShutApplication
constexpr long Erase = 15;  // SecondsToErasePassword
constexpr long Lag = 10;    // SecondsShutoffLag

// Both boxes with their ticks, and what each tick of the red box came to,
// the way the window acts on them.
class Boxes {
public:
    // Members are built in the order they are declared, so the clock exists before its sources and
    // both sources before Both. The callbacks use Both, Scene and Steps, which are built after
    // them. That works because a source ticks only when the clock advances, which nothing does
    // during construction.
    Boxes()
        : Red(Clock.NewSource([this] { Steps.push_back(Both.Shutdown.Tick(Scene)); })),
          Green(Clock.NewSource([this] {
              // A tick that asks for erasing is counted as a try even when the clipboard is busy.
              // Erased() is what ends the green box's work, so without it the next tick asks
              // again.
              if (Both.Erase.Tick() == EraseClock::Step::Erase) {
                  ++Erases;
                  if (ClipboardFree) {
                      Both.Erase.Erased();
                  }
              }
          })),
          Both(*Red, *Green)
    {
    }

    ManualClock Clock;
    std::shared_ptr<TickSource> Red;
    std::shared_ptr<TickSource> Green;
    Countdowns Both;
    ShutdownClock::Scene Scene;
    std::vector<ShutdownClock::Step> Steps;
    int Erases = 0;
    bool ClipboardFree = true;

    void Pass(int seconds) { Clock.AdvanceSeconds(seconds); }
    ShutdownClock::Step LastStep() const { return Steps.back(); }
};

using Step = ShutdownClock::Step;

// The seconds each box shows afterwards, and whether it counts.
struct After {
    int Red;
    bool RedRuns;
    int Green;
    bool GreenRuns;
};

struct Case {
    const char* Name;
    std::function<void(Boxes&)> Act;
    After Shown;
    std::vector<Step> Steps;  // of the red box's ticks, in order
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case. It
// makes a failure show the case's name instead of raw bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.Name;
}

std::vector<Step> Counted(int n)
{
    return std::vector<Step>(static_cast<std::size_t>(n), Step::Counted);
}

// The first list is taken by value, so the steps are appended to a copy and the caller's list
// stays as it was.
std::vector<Step> Then(std::vector<Step> steps, std::initializer_list<Step> more)
{
    steps.insert(steps.end(), more);
    return steps;
}

const Case kCases[] = {
    {"RestartedCountsDown",
     [](Boxes& b) {
         b.Both.Shutdown.Restart(Full);
         b.Pass(3);
     },
     {117, true, 0, false},
     Counted(3)},
    {"ZeroClosesAtTheTickThatReachesIt",
     [](Boxes& b) {
         // The first tick goes from 2 to 1 and is Counted. The second reaches 0 and is already the
         // Close, with no extra tick in between.
         b.Both.Shutdown.Restart(2);
         b.Pass(2);
     },
     {0, true, 0, false},
     {Step::Counted, Step::Close}},
    {"TheHelpShownHoldsIt",
     [](Boxes& b) {
         b.Both.Shutdown.Restart(2);
         // All five ticks arrive and come to Waited, so the box still runs while its 2 seconds
         // stand.
         b.Scene.HelpShown = true;
         b.Pass(5);
     },
     {2, true, 0, false},
     std::vector<Step>(5, Step::Waited)},
    {"ZeroUnderAModalWindowWaitsForItsEnd",
     [](Boxes& b) {
         b.Both.Shutdown.Restart(2);
         // Tick 1 counts 2 down to 1, tick 2 reaches zero and is held, and ticks 3 and 4 are held
         // as well. The fifth, with the window gone, closes.
         b.Scene.ModalWindowOpen = true;
         b.Pass(4);
         b.Scene.ModalWindowOpen = false;
         b.Pass(1);
     },
     {0, true, 0, false},
     {Step::Counted, Step::HeldByWindow, Step::HeldByWindow, Step::HeldByWindow, Step::Close}},
    {"AModalWindowDoesNotPauseIt",
     [](Boxes& b) {
         b.Both.Shutdown.Restart(Full);
         b.Scene.ModalWindowOpen = true;
         b.Pass(3);
     },
     {117, true, 0, false},
     Counted(3)},
    {"TheDesktopClosingTakesTheSecondsLeft",
     [](Boxes& b) {
         b.Both.Shutdown.Restart(Full);
         b.Scene.DesktopClosing = true;
         b.Scene.HelpShown = true;  // the help does not hold the screen lock
         b.Pass(1);
     },
     {120, true, 0, false},
     {Step::Close}},
    {"PausedStandsAndResumesFromWhereItStood",
     [](Boxes& b) {
         b.Both.Shutdown.Restart(Full);
         b.Pass(2);
         b.Both.Shutdown.Pause();
         b.Pass(30);
         // The box stood at 118, and the 30 paused seconds leave no step at all. Full is passed
         // but not used here, as the box has seconds to go on from: 118 - 1 = 117.
         b.Both.Shutdown.Resume(Full);
         b.Pass(1);
     },
     {117, true, 0, false},
     Counted(3)},
    {"ResumedWithoutEverRunningStartsFull",
     [](Boxes& b) {
         b.Both.Shutdown.Resume(Full);
         b.Pass(1);
     },
     {119, true, 0, false},
     Counted(1)},
    {"MinimisedPausesAndRestoredResumes",
     [](Boxes& b) {
         b.Both.Shutdown.Restart(Full);
         // The same call pauses a running box and resumes a paused one, so the two calls form a
         // pair. The five seconds between them leave no step.
         b.Both.Shutdown.Iconized(Full);
         b.Pass(5);
         b.Both.Shutdown.Iconized(Full);
         b.Pass(1);
     },
     {119, true, 0, false},
     Counted(1)},
    {"FullDisplayResetsTheSecondsAndLeavesTheTicks",
     [](Boxes& b) {
         b.Both.Shutdown.Restart(Full);
         b.Pass(5);
         b.Both.Shutdown.Reset(Full);
     },
     {120, true, 0, false},
     Counted(5)},
    {"ACopyStartsTheGreenBoxAndTheRedOneAfterIt",
     [](Boxes& b) { b.Both.HandOver(Erase, Lag, false); },
     {25, true, 15, true},
     {}},
    {"TheGreenBoxErasesAtZeroAndTheRedOneClosesTheLagLater",
     [](Boxes& b) {
         // The red box starts at 15 + 10 = 25. After 15 seconds the green one is at zero and the
         // red one at 10. Ten more bring 25 red ticks in all, 24 Counted and the last Close.
         b.Both.HandOver(Erase, Lag, false);
         b.Pass(15);
         EXPECT_EQ(b.Erases, 1);
         EXPECT_EQ(b.Both.Shutdown.Seconds(), 10);
         b.Pass(10);
     },
     {0, true, 0, false},
     Then(Counted(24), {Step::Close})},
    {"ABusyClipboardIsTriedAgainEachTick",
     [](Boxes& b) {
         // The green box reaches zero at the second tick, so ticks 2, 3 and 4 are three tries in
         // vain. The fifth succeeds and stops it, while the red box has gone from 12 to 7.
         b.Both.HandOver(2, Lag, false);
         b.ClipboardFree = false;
         b.Pass(4);
         EXPECT_EQ(b.Erases, 3);
         b.ClipboardFree = true;
         b.Pass(1);
         EXPECT_EQ(b.Erases, 4);
     },
     {7, true, 0, false},
     Counted(5)},
    {"ANoDelayFromAFileErasesAtTheFirstTick",
     [](Boxes& b) {
         // A delay of zero must not count below zero: the first tick erases at once, and the red
         // box starts from the lag alone, 0 + 10, and shows 9.
         b.Both.HandOver(0, Lag, false);
         b.Pass(1);
         EXPECT_EQ(b.Erases, 1);
     },
     {9, true, 0, false},
     Counted(1)},
    {"ACopyUnderKeepOpenLeavesTheGreenBoxStill",
     [](Boxes& b) {
         b.Both.HandOver(Erase, Lag, true);
         b.Pass(3);
     },
     {22, true, 15, false},
     Counted(3)},
    {"KeepOpenHoldsBothWithTheirNumbers",
     [](Boxes& b) {
         b.Both.HandOver(Erase, Lag, false);
         b.Pass(2);
         b.Both.KeepOpen(true, Full);
         b.Pass(60);
     },
     {23, false, 13, false},
     Counted(2)},
    {"KeepOpenClearedGoesOnWithBoth",
     [](Boxes& b) {
         b.Both.HandOver(Erase, Lag, false);
         b.Pass(2);
         b.Both.KeepOpen(true, Full);
         b.Pass(60);
         b.Both.KeepOpen(false, Full);
         b.Pass(1);
     },
     {22, true, 12, true},
     Counted(3)},
    {"ACancelledCopyStaysCancelledAfterKeepOpen",
     [](Boxes& b) {
         b.Both.HandOver(Erase, Lag, false);
         b.Both.KeepOpen(true, Full);
         // Cancelled while held, the green box must not be revived when the hold ends. Only the
         // red one goes on, from 25 to 24.
         b.Both.Erase.Cancel();
         b.Both.KeepOpen(false, Full);
         b.Pass(1);
         EXPECT_EQ(b.Erases, 0);
     },
     {24, true, 0, false},
     Counted(1)},
    {"ASelectionUnderKeepOpenRestartsTheRedBox",
     [](Boxes& b) {
         b.Both.Shutdown.Restart(Full);
         b.Both.KeepOpen(true, Full);
         b.Both.Shutdown.Restart(Full);
         b.Pass(2);
     },
     {118, true, 0, false},
     Counted(2)},
    {"ARestartAfterACopyGivesTheFullTime",
     [](Boxes& b) {
         b.Both.HandOver(Erase, Lag, false);
         b.Pass(3);
         // The red box had 25 - 3 = 22 left and gets 120 again. The green one is not touched by
         // this and goes on to 15 - 4 = 11.
         b.Both.Shutdown.Restart(Full);
         b.Pass(1);
     },
     {119, true, 11, true},
     Counted(4)},
};

class CountdownRules : public ::testing::TestWithParam<Case> {};

TEST_P(CountdownRules, TheBoxesShowWhatTheirTicksLeft)
{
    const Case& c = GetParam();
    Boxes boxes;
    c.Act(boxes);
    EXPECT_EQ(boxes.Both.Shutdown.Seconds(), c.Shown.Red);
    EXPECT_EQ(boxes.Both.Shutdown.IsRunning(), c.Shown.RedRuns);
    EXPECT_EQ(boxes.Both.Erase.Seconds(), c.Shown.Green);
    EXPECT_EQ(boxes.Both.Erase.IsRunning(), c.Shown.GreenRuns);
    EXPECT_EQ(boxes.Steps, c.Steps);
}

// The case names become parts of the test names, so they must be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Boxes, CountdownRules, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ManualClock, TicksEachSourceAtItsIntervalInTheOrderOfTheirMoments)
{
    // Advance takes milliseconds while Now gives whole seconds, so 2000 more make 1000002.
    ManualClock clock(1000000);
    std::string ticks;
    auto slow = clock.NewSource([&] { ticks += 's'; });
    auto fast = clock.NewSource([&] { ticks += 'f'; });
    slow->Start(1000);
    fast->Start(400);
    clock.Advance(2000);
    // At 400, 800, 1000, 1200, 1600 and 2000 ms, where the source made first goes first.
    EXPECT_EQ(ticks, "ffsffsf");
    EXPECT_EQ(clock.Now(), 1000002);
    EXPECT_EQ(slow->Now(), 1000002);

    ticks.clear();
    slow->Start(1000);  // its second starts anew
    fast->Stop();
    clock.Advance(999);
    EXPECT_EQ(ticks, "");
    clock.Advance(1);
    EXPECT_EQ(ticks, "s");
}

TEST(ManualClock, ATickThatAdvancesTheClockPassesTheTimeOnce)
{
    ManualClock clock;
    int ticks = 0;
    std::shared_ptr<TickSource> source;
    source = clock.NewSource([&] {
        if (++ticks == 1) {
            // The inner call runs the clock from second 1 to second 4 with the ticks due on the
            // way. The outer call was to end at second 2, which is past by then, so it adds
            // neither time nor ticks.
            clock.Advance(3000);  // a test acting inside a window the tick opened
        }
    });
    source->Start(1000);
    const std::time_t start = clock.Now();
    clock.Advance(2000);
    EXPECT_EQ(ticks, 4);  // at 1, 2, 3 and 4 seconds, none twice
    EXPECT_EQ(clock.Now(), start + 4);
}

TEST(ManualClock, ASourceLetGoTicksNoMore)
{
    ManualClock clock;
    int ticks = 0;
    auto source = clock.NewSource([&] { ++ticks; });
    source->Start(1000);
    // Dropping the pointer is enough, without a Stop first. The clock must therefore not keep a
    // source alive or call one that is gone.
    source.reset();
    clock.Advance(5000);
    EXPECT_EQ(ticks, 0);
}

}  // namespace
