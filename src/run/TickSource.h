#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <vector>

// What moves a count-down on: ticks at a steady interval while it runs, and
// the time of day they keep. The program's come from a timer of the main
// window; a test's from a ManualClock, so that a minute passes at once.
class TickSource {
public:
    virtual ~TickSource() = default;
    // Ticks every intervalMs from now on, the first a whole interval from
    // now, even when it ran already.
    virtual void Start(int intervalMs) = 0;
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
    virtual std::time_t Now() const = 0;
};

// Time that passes only when a test says so. Each source made here ticks
// as often as its interval fits into the time advanced, while it runs, in
// the order of the moments they fall on (sources made first first).
class ManualClock {
public:
    explicit ManualClock(std::time_t start = std::time(nullptr)) : Start(start) {}
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    // tick: what one tick does. The source ticks no more once let go.
    std::shared_ptr<TickSource> NewSource(std::function<void()> tick);
    // A tick may advance the clock again (a test acting inside a window the
    // tick opened): the time then passes once, not twice.
    void Advance(int milliseconds);
    void AdvanceSeconds(int seconds) { Advance(seconds * 1000); }
    std::time_t Now() const { return Start + static_cast<std::time_t>(Elapsed / 1000); }

private:
    class Source;
    std::time_t Start;
    long long Elapsed = 0;  // ms
    std::vector<std::weak_ptr<Source>> Sources;
};
