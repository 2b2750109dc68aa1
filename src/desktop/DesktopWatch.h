#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

// What the desktop said that means nobody is at the screen any more.
enum class DesktopEvent {
    ScreenSaver,       // org.freedesktop.ScreenSaver ActiveChanged(true)
    GnomeScreenSaver,  // org.gnome.ScreenSaver ActiveChanged(true)
    XfceScreenSaver,   // org.xfce.ScreenSaver ActiveChanged(true)
    SessionIdle,       // org.gnome.SessionManager.Presence StatusChanged(idle)
    Sleep,             // login1 PrepareForSleep(true): suspend, hibernate, a closed lid
    SessionLock,       // the login session's Lock signal
    SessionLocked,     // its LockedHint became true
    SessionInactive,   // its Active became false: a switch to another user
    XScreenSaver,      // the X server's own screen saver came on
};

// A stable word for each event, for the note the next start reads, and back.
const char* EventKey(DesktopEvent event);
std::optional<DesktopEvent> EventFromKey(std::string_view key);

// Listens to the session bus, the system bus and, where no screen saver
// answers on the bus, the X server's screen saver, on the thread's default
// GLib main context: GTK's loop in the window, the command line's own
// iterations. Buses come from the environment, so tests give private ones.
// Signals are taken only from the services' own bus names.
class DesktopWatch {
public:
    using Handler = std::function<void(DesktopEvent)>;
    explicit DesktopWatch(Handler handler);
    DesktopWatch(const DesktopWatch&) = delete;
    DesktopWatch& operator=(const DesktopWatch&) = delete;
    ~DesktopWatch();

    // Asks logind for a "delay" inhibitor of sleep, so the data is saved
    // before the computer sleeps; its answer comes later, on the loop.
    void HoldOffSleep();
    // Lets the computer sleep again.
    void ReleaseSleep();
    bool HoldingSleep() const;
    // Whether the X server's screen saver is watched (no bus name answered).
    bool WatchesXScreenSaver() const;

    struct Impl;

private:
    std::unique_ptr<Impl> Self;
};

// Runs what is due on the default GLib main context, without waiting: for a
// loop that is not GLib's.
void DispatchDesktopEvents();
