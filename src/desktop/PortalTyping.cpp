/*
 * Types keysyms through the desktop portal's RemoteDesktop interface, blocking the caller until
 * done. Type runs one session from start to end: CreateSession, SelectDevices, Start, the keys,
 * Close, the later steps needing the session handle from the first. The first three go through
 * Ask, which turns an answer sent by signal into a return value by running a private GLib context,
 * so the program's own loop does not turn meanwhile. The restore token that Start gives is kept in
 * a file and sent with the next SelectDevices.
 */
#include "PortalTyping.h"

#include "Buses.h"
#include "StateFiles.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <utility>

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kRemoteDesktop = "org.freedesktop.portal.RemoteDesktop";
// A bit of the portal's device mask: a mask of 3 has it, since 3 & 1 is 1, and a mask of 2 does
// not.
constexpr guint32 kKeyboard = 1;
constexpr guint32 kPersistUntilRevoked = 2;
constexpr int kCallTimeoutMs = 5000;
// The user may take a while to answer the consent dialog.
constexpr auto kAnswerTimeout = std::chrono::seconds(120);

}  // namespace

std::string PortalTokenPath()
{
    const std::string folder = StateFolder();
    return folder.empty() ? std::string() : folder + "/remote-desktop-token";
}

struct PortalKeyboard::Impl {
    std::string TokenPath;
    GMainContext* Context = nullptr;
    GDBusConnection* Bus = nullptr;
    int Requests = 0;

    // Came stays false on a timeout. Results, once set, is a reference this side owns.
    struct Answer {
        bool Came = false;
        guint32 Code = 2;
        GVariant* Results = nullptr;
    };

    static void OnResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                           GVariant* parameters, gpointer data)
    {
        auto* answer = static_cast<Answer*>(data);
        // Only the first well-formed Response counts, so Results is never overwritten and its
        // reference lost.
        if (answer->Came || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) {
            return;
        }
        answer->Came = true;
        g_variant_get(parameters, "(u@a{sv})", &answer->Code, &answer->Results);
    }

    // The process id and a growing counter keep the tokens of one object apart, also between Type
    // calls: process 4242 ends its first two in 4242_1 and 4242_2. They become part of an object
    // path, so only letters, digits and underscores fit.
    std::string NextToken()
    {
        return "clavorium" + std::to_string(getpid()) + "_" + std::to_string(++Requests);
    }

    // The path the portal gives the request of that token.
    std::string RequestPath(const std::string& token) const
    {
        // The unique name :1.42 becomes 1_42, so the path ends in /request/1_42/ and the token. It
        // must match the portal's own path exactly, or Ask waits for a signal it never hears.
        std::string sender = g_dbus_connection_get_unique_name(Bus);
        if (!sender.empty() && sender[0] == ':') {
            sender.erase(0, 1);
        }
        for (char& c : sender) {
            c = c == '.' ? '_' : c;
        }
        return std::string(kPortalPath) + "/request/" + sender + "/" + token;
    }

    // Calls a method that answers through a Request's Response signal, and
    // waits for it; the results on success (code 0), else nothing. The
    // options builder gets the handle token added.
    std::optional<GVariant*> Ask(const char* method,
                                 GVariant* (*arguments)(GVariantBuilder*, void*), void* context,
                                 std::chrono::seconds timeout)
    {
        const std::string token = NextToken();
        const std::string path = RequestPath(token);
        Answer answer;
        g_main_context_push_thread_default(Context);
        // Subscribed before the call, because the Response may come before the call's own reply is
        // read. Signals go to the context that is the thread's default at this point, so the push
        // must come first.
        const guint subscription = g_dbus_connection_signal_subscribe(
            Bus, kPortal, "org.freedesktop.portal.Request", "Response", path.c_str(), nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, &Impl::OnResponse, &answer, nullptr);
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "handle_token",
                              g_variant_new_string(token.c_str()));
        GError* error = nullptr;
        // The arguments function must consume the builder by putting it in the tuple it returns,
        // which the call then takes over.
        GVariant* reply = g_dbus_connection_call_sync(
            Bus, kPortal, kPortalPath, kRemoteDesktop, method, arguments(&options, context),
            G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
        g_clear_error(&error);
        if (reply != nullptr) {
            g_variant_unref(reply);
            const auto end = std::chrono::steady_clock::now() + timeout;
            // Polls every 5 ms up to the deadline; the steady clock keeps a change of the system
            // time from moving it.
            while (!answer.Came && std::chrono::steady_clock::now() < end) {
                g_main_context_iteration(Context, FALSE);
                if (!answer.Came) {
                    g_usleep(5000);
                }
            }
        }
        g_dbus_connection_signal_unsubscribe(Bus, subscription);
        // The answer lives on this stack frame, so whatever is still queued is run out before it
        // goes.
        while (g_main_context_iteration(Context, FALSE)) {
        }
        g_main_context_pop_thread_default(Context);
        // A refusal can carry results too, and they are freed here; on success the caller owns
        // them and must unref them.
        if (!answer.Came || answer.Code != 0) {
            if (answer.Results != nullptr) {
                g_variant_unref(answer.Results);
            }
            return std::nullopt;
        }
        return answer.Results;
    }

    std::string KeptToken() const
    {
        std::string token;
        std::ifstream file(TokenPath);
        std::getline(file, token);
        return token;
    }

    void KeepToken(const std::string& token) const
    {
        // An empty token leaves the kept one as it is.
        if (!token.empty()) {
            WriteStateFile(TokenPath, token + '\n');
        }
    }
};

PortalKeyboard::PortalKeyboard(std::string tokenPath) : Self(std::make_unique<Impl>())
{
    Self->TokenPath = std::move(tokenPath);
    Self->Context = g_main_context_new();
    // The private context is the default while connecting, so that the connection's closed signal
    // goes there and not to the program's loop.
    g_main_context_push_thread_default(Self->Context);
    Self->Bus = ConnectToBus(G_BUS_TYPE_SESSION);
    g_main_context_pop_thread_default(Self->Context);
}

PortalKeyboard::~PortalKeyboard()
{
    if (Self->Bus != nullptr) {
        g_dbus_connection_close_sync(Self->Bus, nullptr, nullptr);
        g_object_unref(Self->Bus);
    }
    // Runs what closing the connection queued before the context goes.
    while (g_main_context_iteration(Self->Context, FALSE)) {
    }
    g_main_context_unref(Self->Context);
}

bool PortalKeyboard::Available()
{
    if (Self->Bus == nullptr) {
        return false;
    }
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        Self->Bus, kPortal, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", kRemoteDesktop, "AvailableDeviceTypes"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
    g_clear_error(&error);
    // No portal, or one without this interface, ends here and reads as not available.
    if (reply == nullptr) {
        return false;
    }
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    const bool keyboard = g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32) &&
                          (g_variant_get_uint32(value) & kKeyboard) != 0;
    g_variant_unref(value);
    g_variant_unref(reply);
    return keyboard;
}

bool PortalKeyboard::Type(const std::vector<std::uint32_t>& keysyms,
                          const std::function<bool()>& mayGoOn)
{
    if (Self->Bus == nullptr) {
        return false;
    }
    // Handed to Ask as its context, because lambdas that become plain function pointers cannot
    // capture.
    struct Steps {
        std::string SessionToken;
        std::string Session;
        std::string Restore;
    } steps;
    steps.SessionToken = Self->NextToken();
    steps.Restore = Self->KeptToken();

    const auto created = Self->Ask(
        "CreateSession",
        [](GVariantBuilder* options, void* data) {
            auto* s = static_cast<Steps*>(data);
            g_variant_builder_add(options, "{sv}", "session_handle_token",
                                  g_variant_new_string(s->SessionToken.c_str()));
            return g_variant_new("(a{sv})", options);
        },
        &steps, std::chrono::seconds(10));
    if (!created) {
        return false;
    }
    const gchar* session = nullptr;
    if (g_variant_lookup(*created, "session_handle", "&s", &session)) {
        steps.Session = session;
    }
    g_variant_unref(*created);
    // The handle is used as an object path in the later calls, and GLib requires such a path to be
    // valid.
    if (steps.Session.empty() || !g_variant_is_object_path(steps.Session.c_str())) {
        return false;
    }

    // From here on nothing returns early, so the session's Close is sent whatever happens.
    bool typed = false;
    const auto selected = Self->Ask(
        "SelectDevices",
        [](GVariantBuilder* options, void* data) {
            auto* s = static_cast<Steps*>(data);
            g_variant_builder_add(options, "{sv}", "types", g_variant_new_uint32(kKeyboard));
            g_variant_builder_add(options, "{sv}", "persist_mode",
                                  g_variant_new_uint32(kPersistUntilRevoked));
            if (!s->Restore.empty()) {
                g_variant_builder_add(options, "{sv}", "restore_token",
                                      g_variant_new_string(s->Restore.c_str()));
            }
            return g_variant_new("(oa{sv})", s->Session.c_str(), options);
        },
        &steps, std::chrono::seconds(10));
    if (selected) {
        g_variant_unref(*selected);
        const auto started = Self->Ask(
            "Start",
            [](GVariantBuilder* options, void* data) {
                auto* s = static_cast<Steps*>(data);
                return g_variant_new("(osa{sv})", s->Session.c_str(), "", options);
            },
            &steps, std::chrono::duration_cast<std::chrono::seconds>(kAnswerTimeout));
        if (started) {
            guint32 devices = 0;
            const gchar* token = nullptr;
            g_variant_lookup(*started, "devices", "u", &devices);
            // Each start gives a new token and spends the old one.
            if (g_variant_lookup(*started, "restore_token", "&s", &token)) {
                // Stored even when no keyboard was granted, and before the unref, since the token
                // points into the results.
                Self->KeepToken(token);
            }
            g_variant_unref(*started);
            // The mask stays 0 if the answer lacks it, so nothing is typed without a granted
            // keyboard.
            typed = (devices & kKeyboard) != 0;
            // Permission is asked before each key, not between its press and release, so stopping
            // falls between whole keystrokes. An empty list gives true once the keyboard is
            // granted.
            for (std::size_t i = 0; typed && i < keysyms.size(); ++i) {
                if (!mayGoOn()) {
                    typed = false;
                    break;
                }
                // 1 presses and 0 releases. The release is sent even when the press failed; typed
                // then stays false and ends the loop after this key.
                for (const guint32 state : {1u, 0u}) {
                    GError* error = nullptr;
                    GVariant* reply = g_dbus_connection_call_sync(
                        Self->Bus, kPortal, kPortalPath, kRemoteDesktop, "NotifyKeyboardKeysym",
                        g_variant_new("(oa{sv}iu)", steps.Session.c_str(), nullptr,
                                      static_cast<gint32>(keysyms[i]), state),
                        nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
                    g_clear_error(&error);
                    typed = typed && reply != nullptr;
                    if (reply != nullptr) {
                        g_variant_unref(reply);
                    }
                }
            }
        }
    }
    // The outcome of closing does not change what is returned.
    GError* error = nullptr;
    GVariant* closed = g_dbus_connection_call_sync(
        Self->Bus, kPortal, steps.Session.c_str(), "org.freedesktop.portal.Session", "Close",
        nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
    g_clear_error(&error);
    if (closed != nullptr) {
        g_variant_unref(closed);
    }
    return typed;
}
