/*
 * Runs timers on a clock moved by hand. The clock remembers its sources only weakly; Advance keeps
 * picking the running source due earliest, moves the time there, sets its next due moment and runs
 * its tick, until none is due within the span.
 */
#include "TickSource.h"

#include <algorithm>
#include <utility>

class ManualClock::Source : public TickSource {
public:
    Source(ManualClock& clock, std::function<void()> tick) : Clock(clock), Tick(std::move(tick)) {}

    void Start(int intervalMs) override
    {
        // At least 1 ms: with 0 the due moment would never move on and Advance would not end.
        Interval = std::max(intervalMs, 1);
        Due = Clock.Elapsed + Interval;
        Running = true;
    }
    void Stop() override { Running = false; }
    bool IsRunning() const override { return Running; }
    std::time_t Now() const override { return Clock.Now(); }

    ManualClock& Clock;
    std::function<void()> Tick;
    long long Interval = 1000;
    long long Due = 0;
    bool Running = false;
};

std::shared_ptr<TickSource> ManualClock::NewSource(std::function<void()> tick)
{
    auto source = std::make_shared<Source>(*this, std::move(tick));
    Sources.push_back(source);
    return source;
}

// Sources of 400 and 1000 ms started at 0 and advanced by 1000 tick at 400, 800 and 1000.
void ManualClock::Advance(int milliseconds)
{
    const long long until = Elapsed + milliseconds;
    while (true) {
        // Owning, so a source whose last outside holder lets go during its tick lives until the
        // tick returns.
        std::shared_ptr<Source> next;
        for (const auto& weak : Sources) {
            auto source = weak.lock();
            if (source && source->Running && source->Due <= until &&
                (!next || source->Due < next->Due)) {
                next = std::move(source);
            }
        }
        if (!next) {
            break;
        }
        Elapsed = std::max(Elapsed, next->Due);
        // Before the tick, which may start it anew or stop it.
        next->Due = Elapsed + next->Interval;
        next->Tick();
    }
    // A tick at 400 that advances by 2000 leaves 2400, which an outer end of 1000 must not turn
    // back.
    Elapsed = std::max(Elapsed, until);
    Sources.erase(std::remove_if(Sources.begin(), Sources.end(),
                                 [](const auto& weak) { return weak.expired(); }),
                  Sources.end());
}
