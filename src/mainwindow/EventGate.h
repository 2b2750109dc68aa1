#pragma once

#include <wx/event.h>
#include <wx/eventfilter.h>

#include <functional>

// While the working database fills on another thread, holds back every event
// that could read it or the data session (input, timers, closing, other
// threads' news): the first of them runs the finish, which waits for the
// filling and takes its result, and then goes on. Drawing, sizing, focus,
// pointer motion, idle time and queued calls pass at once, so the list is
// drawn and scrolled meanwhile.
class EventGate : public wxEventFilter {
public:
    EventGate();
    ~EventGate() override;
    EventGate(const EventGate&) = delete;
    EventGate& operator=(const EventGate&) = delete;

    // Holds events back until finish has run.
    void Close(std::function<void()> finish);
    bool IsClosed() const { return static_cast<bool>(Finish); }
    // Runs the finish now, if it has not run.
    void Open();

    int FilterEvent(wxEvent& event) override;

    // Events that never read the data.
    static bool PassesWhileClosed(wxEventType type);

private:
    std::function<void()> Finish;
};
