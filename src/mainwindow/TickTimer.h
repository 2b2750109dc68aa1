#pragma once

#include "TickSource.h"

#include <wx/timer.h>

#include <memory>

// A timer of the main window: its ticks reach the window's event table under
// the timer's id. In a test, a ManualClock gives them instead, each sent to
// the event table as the timer sends it.
class TickTimer : public TickSource {
public:
    void SetOwner(wxEvtHandler* owner, int id) { Timer.SetOwner(owner, id); }
    void UseClock(const std::shared_ptr<ManualClock>& clock)
    {
        Clock = clock;
        Manual = clock->NewSource([this] { Timer.Notify(); });
    }

    void Start(int intervalMs) override
    {
        if (Manual) {
            Manual->Start(intervalMs);
        } else {
            Timer.Start(intervalMs);
        }
    }
    void Stop() override
    {
        if (Manual) {
            Manual->Stop();
        } else {
            Timer.Stop();
        }
    }
    bool IsRunning() const override { return Manual ? Manual->IsRunning() : Timer.IsRunning(); }
    std::time_t Now() const override { return Clock ? Clock->Now() : std::time(nullptr); }

private:
    wxTimer Timer;
    std::shared_ptr<ManualClock> Clock;
    std::shared_ptr<TickSource> Manual;
};
