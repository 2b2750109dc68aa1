/*
 * Counts down two clocks in seconds, one to closing the program and one to erasing a copy. Each
 * tick returns a step for the caller to act on; nothing is closed or erased here. Pausing stops
 * only the tick source, so the number left survives for a resume.
 */
#include "CountdownRules.h"

namespace {

constexpr int Second = 1000;

}  // namespace

void ShutdownClock::Restart(long seconds)
{
    Left = static_cast<int>(seconds);
    Ticks.Start(Second);
}

void ShutdownClock::Resume(long full)
{
    // A count-down that never ran (a first start) would close at the next tick.
    if (Left <= 0) {
        Restart(full);
    } else {
        Ticks.Start(Second);
    }
}

void ShutdownClock::Iconized(long full)
{
    Minimised = !Minimised;
    if (Minimised) {
        Pause();
    } else {
        Resume(full);
    }
}

ShutdownClock::Step ShutdownClock::Tick(const Scene& scene)
{
    if (scene.HelpShown && !scene.DesktopClosing) {
        return Step::Waited;
    }
    // Closing with the desktop waits only for a modal window to end.
    if (Left > 0 && !scene.DesktopClosing) {
        // From 3, two ticks return Counted; the third reaches 0 and goes straight on to the
        // closing decision.
        --Left;
        if (Left > 0) {
            return Step::Counted;
        }
    }
    return scene.ModalWindowOpen ? Step::HeldByWindow : Step::Close;
}

void EraseClock::Start(long seconds, bool keepOpen)
{
    Left = static_cast<int>(seconds);
    if (!keepOpen) {
        Ticks.Start(Second);
    }
}

EraseClock::Step EraseClock::Tick()
{
    if (Left > 0) {
        --Left;
    }
    return Left > 0 ? Step::Counted : Step::Erase;
}

void EraseClock::Cancel()
{
    Ticks.Stop();
    // Zero keeps Release from starting the ticks again.
    Left = 0;
}

void EraseClock::Release()
{
    if (Left >= 1) {
        Ticks.Start(Second);
    }
}

void Countdowns::HandOver(long erase, long lag, bool keepOpen)
{
    Erase.Start(erase, keepOpen);
    // An erase of 30 with a lag of 60 starts this at 90.
    Shutdown.Restart(erase + lag);
}

void Countdowns::KeepOpen(bool ticked, long full)
{
    if (ticked) {
        Shutdown.Pause();
        Erase.Hold();
    } else {
        Shutdown.Resume(full);
        Erase.Release();
    }
}
