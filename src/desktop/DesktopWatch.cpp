/*
 * Turns bus signals and X screen saver events into calls on one handler, and holds a logind sleep
 * inhibitor on request. The constructor connects, subscribes and decides whether the X server must
 * be watched. After that, news arrives only while the GLib loop runs, in OnSignal, OnXEvents and
 * OnInhibited, which reach the Impl by raw pointer. The destructor therefore detaches each source
 * before it closes what the source reads from.
 */
#include "DesktopWatch.h"

#include "Buses.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <glib-unix.h>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// One row for each DesktopEvent, read in both directions by EventKey and EventFromKey. The words
// end up in the file NoteLastClose writes, so after renaming one, a note left by an earlier run
// gives no event. A new event needs a row here and a larger array size, or its key is the empty
// string.
constexpr std::array<std::pair<DesktopEvent, const char*>, 9> kKeys{{
    {DesktopEvent::ScreenSaver, "screen-saver"},
    {DesktopEvent::GnomeScreenSaver, "gnome-screen-saver"},
    {DesktopEvent::XfceScreenSaver, "xfce-screen-saver"},
    {DesktopEvent::SessionIdle, "session-idle"},
    {DesktopEvent::Sleep, "sleep"},
    {DesktopEvent::SessionLock, "session-lock"},
    {DesktopEvent::SessionLocked, "session-locked"},
    {DesktopEvent::SessionInactive, "session-inactive"},
    {DesktopEvent::XScreenSaver, "x-screen-saver"},
}};

constexpr const char* kLogin1 = "org.freedesktop.login1";
constexpr const char* kLogin1Path = "/org/freedesktop/login1";
constexpr const char* kLogin1Manager = "org.freedesktop.login1.Manager";
constexpr const char* kLogin1Session = "org.freedesktop.login1.Session";
// gnome-session's presence: 3 is idle.
constexpr guint32 kPresenceIdle = 3;
// The constructor makes at most four NameHasOwner calls and one SessionPath call, all blocking, so
// silent buses can cost it 5 x 2000 ms = 10 seconds besides connecting.
constexpr int kCallTimeoutMs = 2000;

struct BusScreenSaver {
    const char* Name;
    DesktopEvent Event;
};
constexpr BusScreenSaver kScreenSavers[] = {
    {"org.freedesktop.ScreenSaver", DesktopEvent::ScreenSaver},
    {"org.gnome.ScreenSaver", DesktopEvent::GnomeScreenSaver},
    {"org.xfce.ScreenSaver", DesktopEvent::XfceScreenSaver},
};
constexpr const char* kSessionManager = "org.gnome.SessionManager";

// Asks the bus daemon itself, so the question does not start the service. An error or a timeout
// counts as no owner, which leans towards watching the X server's screen saver as well.
bool NameHasOwner(GDBusConnection* connection, const char* name)
{
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
        kCallTimeoutMs, nullptr, &error);
    g_clear_error(&error);
    if (reply == nullptr) {
        return false;
    }
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned != FALSE;
}

// Our login session's object: by the session id the login gave, else by
// our process.
std::string SessionPath(GDBusConnection* system)
{
    // A set but unknown id is not retried by process: the path stays empty, and the constructor
    // then keeps only the sleep signal on this bus.
    const std::string id = Environment("XDG_SESSION_ID");
    GError* error = nullptr;
    GVariant* reply =
        id.empty()
            ? g_dbus_connection_call_sync(
                  system, kLogin1, kLogin1Path, kLogin1Manager, "GetSessionByPID",
                  g_variant_new("(u)", static_cast<guint32>(getpid())), G_VARIANT_TYPE("(o)"),
                  G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error)
            : g_dbus_connection_call_sync(system, kLogin1, kLogin1Path, kLogin1Manager,
                                          "GetSession", g_variant_new("(s)", id.c_str()),
                                          G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE,
                                          kCallTimeoutMs, nullptr, &error);
    g_clear_error(&error);
    if (reply == nullptr) {
        return {};
    }
    // The & borrows the string from the reply, so it is copied before the reply is freed.
    const gchar* path = nullptr;
    g_variant_get(reply, "(&o)", &path);
    std::string result = path;
    g_variant_unref(reply);
    return result;
}

bool FirstBoolean(GVariant* parameters)
{
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) {
        return false;
    }
    gboolean value = FALSE;
    g_variant_get(parameters, "(b)", &value);
    return value != FALSE;
}

}  // namespace

const char* EventKey(DesktopEvent event)
{
    for (const auto& [known, key] : kKeys) {
        if (known == event) {
            return key;
        }
    }
    return "";
}

std::optional<DesktopEvent> EventFromKey(std::string_view key)
{
    for (const auto& [event, known] : kKeys) {
        if (key == known) {
            return event;
        }
    }
    return std::nullopt;
}

// The callbacks hold this object's address, so it must not move or go before they are detached.
// SleepFd is -1 while no inhibitor is held, InhibitCall is set only while an Inhibit answer is
// awaited, and XWatch is 0 while X is not watched.
struct DesktopWatch::Impl {
    Handler Tell;
    GDBusConnection* Session = nullptr;
    GDBusConnection* System = nullptr;
    std::vector<std::pair<GDBusConnection*, guint>> Subscriptions;
    std::string SessionObject;
    GCancellable* InhibitCall = nullptr;
    int SleepFd = -1;
    Display* XDisplay = nullptr;
    int XEventBase = 0;
    guint XWatch = 0;

    // What a subscription tells, and whom. GLib frees it, and calls nothing
    // once the subscription is gone.
    struct Subscription {
        Impl* Owner;
        DesktopEvent Event;
    };

    // A null path or arg0 leaves that filter open. The id is kept with its connection, because it
    // means something only to the connection that gave it.
    void Subscribe(GDBusConnection* connection, const char* sender, const char* interface,
                   const char* member, const char* path, const char* arg0, DesktopEvent event)
    {
        const guint id = g_dbus_connection_signal_subscribe(
            connection, sender, interface, member, path, arg0, G_DBUS_SIGNAL_FLAGS_NONE,
            &Impl::OnSignal, new Subscription{this, event},
            [](gpointer tag) { delete static_cast<Subscription*>(tag); });
        Subscriptions.emplace_back(connection, id);
    }

    static void OnSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                         const gchar* member, GVariant* parameters, gpointer data)
    {
        const auto* tag = static_cast<Subscription*>(data);
        const std::optional<DesktopEvent> event = Meaning(tag->Event, member, parameters);
        if (event) {
            tag->Owner->Tell(*event);
        }
    }

    // Whether a signal means nobody is at the screen, and which event it is.
    static std::optional<DesktopEvent> Meaning(DesktopEvent subscribed, const gchar* member,
                                               GVariant* parameters)
    {
        // Chosen by the subscription, not by the signal's name. The screen savers and Sleep also
        // signal false, when the user returns or the computer wakes, and that must tell nothing.
        switch (subscribed) {
            case DesktopEvent::ScreenSaver:
            case DesktopEvent::GnomeScreenSaver:
            case DesktopEvent::XfceScreenSaver:
            case DesktopEvent::Sleep:
                if (FirstBoolean(parameters)) {
                    return subscribed;
                }
                return std::nullopt;
            case DesktopEvent::SessionIdle: {
                if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(u)"))) {
                    return std::nullopt;
                }
                guint32 status = 0;
                g_variant_get(parameters, "(u)", &status);
                if (status == kPresenceIdle) {
                    return subscribed;
                }
                return std::nullopt;
            }
            case DesktopEvent::SessionLock:
                return subscribed;
            // One PropertiesChanged subscription, registered as SessionLocked, serves both; the
            // changed properties settle which of the two is told.
            case DesktopEvent::SessionLocked:
            case DesktopEvent::SessionInactive:
                return SessionChange(parameters);
            case DesktopEvent::XScreenSaver:
                break;
        }
        (void)member;
        return std::nullopt;
    }

    // PropertiesChanged of our session: locked, or no longer the active one.
    static std::optional<DesktopEvent> SessionChange(GVariant* parameters)
    {
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) {
            return std::nullopt;
        }
        GVariant* changed = g_variant_get_child_value(parameters, 1);
        std::optional<DesktopEvent> event;
        gboolean value = FALSE;
        // A lock outranks a switch when one signal brings both: LockedHint true with Active false
        // gives SessionLocked, LockedHint false with Active false gives SessionInactive. A
        // property that is absent or of another type fails its lookup and is passed over.
        if (g_variant_lookup(changed, "LockedHint", "b", &value) && value) {
            event = DesktopEvent::SessionLocked;
        } else if (g_variant_lookup(changed, "Active", "b", &value) && !value) {
            event = DesktopEvent::SessionInactive;
        }
        g_variant_unref(changed);
        return event;
    }

    // Each failure leaves XWatch at 0 and no display open, and the watch goes on with what the
    // buses give.
    void WatchXScreenSaver()
    {
        if (Environment("DISPLAY").empty()) {
            return;
        }
        XDisplay = XOpenDisplay(nullptr);
        if (XDisplay == nullptr) {
            return;
        }
        int errorBase = 0;
        if (!XScreenSaverQueryExtension(XDisplay, &XEventBase, &errorBase)) {
            XCloseDisplay(XDisplay);
            XDisplay = nullptr;
            return;
        }
        XScreenSaverSelectInput(XDisplay, DefaultRootWindow(XDisplay), ScreenSaverNotifyMask);
        // Xlib only buffers the request. Without the flush it could stay unsent while the loop
        // waits for the server to write, and no event would come.
        XFlush(XDisplay);
        XWatch = g_unix_fd_add(ConnectionNumber(XDisplay), G_IO_IN, &Impl::OnXEvents, this);
    }

    static gboolean OnXEvents(gint, GIOCondition, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        bool on = false;
        // Empties Xlib's queue: one read of the socket may take in several events, and the loop
        // would not wake again for those already read. A batch is told once, and a screen saver
        // that went on and off again within it still counts.
        while (XPending(self->XDisplay) > 0) {
            XEvent event;
            XNextEvent(self->XDisplay, &event);
            if (event.type == self->XEventBase + ScreenSaverNotify &&
                reinterpret_cast<XScreenSaverNotifyEvent*>(&event)->state == ScreenSaverOn) {
                on = true;
            }
        }
        if (on) {
            self->Tell(DesktopEvent::XScreenSaver);
        }
        return G_SOURCE_CONTINUE;
    }

    // Runs on the loop with the answer to HoldOffSleep. On success the reply holds an index into
    // the list of descriptors that came with it, not a descriptor.
    static void OnInhibited(GObject* source, GAsyncResult* result, gpointer data)
    {
        GUnixFDList* fds = nullptr;
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_with_unix_fd_list_finish(G_DBUS_CONNECTION(source),
                                                                          &fds, result, &error);
        if (reply == nullptr) {
            // Cancelled: the watch may be gone already.
            const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            g_clear_error(&error);
            // A cancelled call must not clear InhibitCall either, which may by then belong to a
            // newer call.
            if (!cancelled) {
                // Refused or unanswered: the next unlock asks again.
                g_clear_object(&static_cast<Impl*>(data)->InhibitCall);
            }
            return;
        }
        auto* self = static_cast<Impl*>(data);
        gint32 index = -1;
        g_variant_get(reply, "(h)", &index);
        g_variant_unref(reply);
        if (fds != nullptr && index >= 0 && index < g_unix_fd_list_get_length(fds)) {
            // The list hands out a duplicate, so SleepFd stays open after the list is freed. A
            // failure gives -1, the same as holding nothing.
            self->SleepFd = g_unix_fd_list_get(fds, index, &error);
            g_clear_error(&error);
        }
        if (fds != nullptr) {
            g_object_unref(fds);
        }
        g_clear_object(&self->InhibitCall);
    }
};

DesktopWatch::DesktopWatch(Handler handler) : Self(std::make_unique<Impl>())
{
    Self->Tell = std::move(handler);
    Self->Session = ConnectToBus(G_BUS_TYPE_SESSION);
    Self->System = ConnectToBus(G_BUS_TYPE_SYSTEM);
    bool busScreenSaver = false;
    if (Self->Session != nullptr) {
        // Each saver is subscribed, running or not, so one that starts later is still heard.
        // NameHasOwner is no longer asked once one has an owner.
        for (const auto& saver : kScreenSavers) {
            Self->Subscribe(Self->Session, saver.Name, saver.Name, "ActiveChanged", nullptr,
                            nullptr, saver.Event);
            busScreenSaver = busScreenSaver || NameHasOwner(Self->Session, saver.Name);
        }
        Self->Subscribe(Self->Session, kSessionManager, "org.gnome.SessionManager.Presence",
                        "StatusChanged", "/org/gnome/SessionManager/Presence", nullptr,
                        DesktopEvent::SessionIdle);
        busScreenSaver = busScreenSaver || NameHasOwner(Self->Session, kSessionManager);
    }
    if (Self->System != nullptr) {
        Self->Subscribe(Self->System, kLogin1, kLogin1Manager, "PrepareForSleep", kLogin1Path,
                        nullptr, DesktopEvent::Sleep);
        Self->SessionObject = SessionPath(Self->System);
        if (!Self->SessionObject.empty()) {
            const char* path = Self->SessionObject.c_str();
            Self->Subscribe(Self->System, kLogin1, kLogin1Session, "Lock", path, nullptr,
                            DesktopEvent::SessionLock);
            // The last filter is the interface whose properties changed, so changes on the
            // object's other interfaces stay out.
            Self->Subscribe(Self->System, kLogin1, "org.freedesktop.DBus.Properties",
                            "PropertiesChanged", path, kLogin1Session, DesktopEvent::SessionLocked);
        }
    }
    // Window managers without a screen saver on the bus still have the server's.
    if (!busScreenSaver) {
        Self->WatchXScreenSaver();
    }
}

DesktopWatch::~DesktopWatch()
{
    // Comes first, while the system bus is still open: it cancels a pending Inhibit, so that a
    // late OnInhibited leaves the freed Impl alone.
    ReleaseSleep();
    for (const auto& [connection, id] : Self->Subscriptions) {
        g_dbus_connection_signal_unsubscribe(connection, id);
    }
    // The descriptor belongs to the display, so its source goes before the display is closed.
    if (Self->XWatch != 0) {
        g_source_remove(Self->XWatch);
    }
    if (Self->XDisplay != nullptr) {
        XCloseDisplay(Self->XDisplay);
    }
    for (GDBusConnection* connection : {Self->Session, Self->System}) {
        if (connection != nullptr) {
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
    }
}

void DesktopWatch::HoldOffSleep()
{
    // Does nothing while an inhibitor is held or being asked for, so repeated calls keep a single
    // one.
    if (Self->System == nullptr || Self->SleepFd >= 0 || Self->InhibitCall != nullptr) {
        return;
    }
    Self->InhibitCall = g_cancellable_new();
    g_dbus_connection_call_with_unix_fd_list(
        Self->System, kLogin1, kLogin1Path, kLogin1Manager, "Inhibit",
        g_variant_new("(ssss)", "sleep", "Clavorium", "Saves and closes the data before sleeping",
                      "delay"),
        G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, Self->InhibitCall,
        &Impl::OnInhibited, Self.get());
}

// The inhibitor lasts as long as its descriptor is open, so closing it is the release. A pending
// call is cancelled, or its late answer would hold off sleep again. With neither, nothing happens.
void DesktopWatch::ReleaseSleep()
{
    if (Self->InhibitCall != nullptr) {
        g_cancellable_cancel(Self->InhibitCall);
        g_clear_object(&Self->InhibitCall);
    }
    if (Self->SleepFd >= 0) {
        close(Self->SleepFd);
        Self->SleepFd = -1;
    }
}

// False while the answer to HoldOffSleep is still on its way, and after a refusal.
bool DesktopWatch::HoldingSleep() const
{
    return Self->SleepFd >= 0;
}

bool DesktopWatch::WatchesXScreenSaver() const
{
    return Self->XWatch != 0;
}

void DispatchDesktopEvents()
{
    // An iteration returns false once nothing was ready, which ends the loop.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}
