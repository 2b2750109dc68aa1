/*
 * Works out the address of the session or system bus from the environment and opens a private
 * connection to it, which the caller must close and unref.
 */
#include "Buses.h"

#include <cstdlib>

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

namespace {

std::string BusAddress(GBusType type)
{
    if (type == G_BUS_TYPE_SESSION) {
        std::string address = Environment("DBUS_SESSION_BUS_ADDRESS");
        const std::string runtime = Environment("XDG_RUNTIME_DIR");
        // With XDG_RUNTIME_DIR=/run/user/1000 and no address set, this gives
        // unix:path=/run/user/1000/bus, but only when that file exists.
        if (address.empty() && !runtime.empty() &&
            g_file_test((runtime + "/bus").c_str(), G_FILE_TEST_EXISTS)) {
            address = "unix:path=" + runtime + "/bus";
        }
        return address;
    }
    std::string address = Environment("DBUS_SYSTEM_BUS_ADDRESS");
    return address.empty() ? "unix:path=/var/run/dbus/system_bus_socket" : address;
}

}  // namespace

GDBusConnection* ConnectToBus(GBusType type)
{
    const std::string address = BusAddress(type);
    if (address.empty()) {
        return nullptr;
    }
    GError* error = nullptr;
    // The message bus flag has GLib say Hello, which gets the connection the unique name
    // PortalKeyboard builds request paths from.
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_clear_error(&error);
    if (connection != nullptr) {
        g_dbus_connection_set_exit_on_close(connection, FALSE);
    }
    return connection;
}
