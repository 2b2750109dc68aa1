#pragma once

#include "TickSource.h"

// The red box: the seconds before the program saves and closes by itself.
// It counts while its ticks run; what is on screen at a tick decides the rest.
class ShutdownClock {
public:
    explicit ShutdownClock(TickSource& ticks) : Ticks(ticks) {}

    int Seconds() const { return Left; }
    bool IsRunning() const { return Ticks.IsRunning(); }

    // From seconds on (an action of the user; a copy: the erase and the lag).
    void Restart(long seconds);
    // Stands where it is: a window that pauses it, Keep open, minimised.
    void Pause() { Ticks.Stop(); }
    // On from where it stood; one that never ran, or ran out, starts from full.
    void Resume(long full);
    // The seconds set anew, running or not ("Full display").
    void Reset(long seconds) { Left = static_cast<int>(seconds); }
    // Minimising and restoring come as one event: the first pauses, the next
    // resumes, whatever the event says.
    void Iconized(long full);

    // What is on screen when a tick comes.
    struct Scene {
        bool HelpShown = false;  // reading the help is using the program
        bool ModalWindowOpen = false;
        bool DesktopClosing = false;  // the screen lock or sleep: no time is left
    };
    enum class Step {
        Waited,        // the help is shown: the same number
        Counted,       // one second less, and more left
        HeldByWindow,  // at zero, a modal window up: closing it would destroy the
                       // window beneath; every tick tries again
        Close,         // at zero: save and close
    };
    Step Tick(const Scene& scene);

private:
    TickSource& Ticks;
    int Left = 0;
    bool Minimised = false;
};

// The green box: the seconds before a copied password or code is erased.
class EraseClock {
public:
    explicit EraseClock(TickSource& ticks) : Ticks(ticks) {}

    int Seconds() const { return Left; }
    bool IsRunning() const { return Ticks.IsRunning(); }

    // A copy handed over: erased after seconds, standing still while Keep
    // open is ticked.
    void Start(long seconds, bool keepOpen);
    enum class Step { Counted, Erase };
    // Erase at zero, and at every tick after it until Erased: the clipboard
    // may be held elsewhere for a moment. A delay of 0 or less read from a
    // file erases at the first tick.
    Step Tick();
    void Erased() { Ticks.Stop(); }
    // A copy given up without the erase: Keep open must not revive it.
    void Cancel();
    // Keep open ticked, and cleared: on only while a copy waits.
    void Hold() { Ticks.Stop(); }
    void Release();

private:
    TickSource& Ticks;
    int Left = 0;
};

// Both boxes, and the rules that tie them together.
struct Countdowns {
    Countdowns(TickSource& shutdownTicks, TickSource& eraseTicks)
        : Shutdown(shutdownTicks), Erase(eraseTicks)
    {
    }
    // A secret onto the clipboard: erased after erase seconds, and the
    // program closes lag seconds later.
    void HandOver(long erase, long lag, bool keepOpen);
    // Ticked, both stand still with their numbers; cleared, both go on.
    void KeepOpen(bool ticked, long full);

    ShutdownClock Shutdown;
    EraseClock Erase;
};
