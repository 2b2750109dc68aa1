// The delay inhibitor of sleep, asked of a mocked logind on a system bus of
// the test's own.
#include "DesktopWatch.h"
#include "PrivateBuses.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

constexpr const char* kLogin1 = "org.freedesktop.login1";
constexpr const char* kLogin1Path = "/org/freedesktop/login1";

// Inhibit refuses its first call, then hands out the read end of a pipe.
constexpr const char* kRefusingOnce =
    "if not getattr(self, 'refused_once', False):\n"
    "    self.refused_once = True\n"
    "    raise dbus.exceptions.DBusException('refused', "
    "name='org.freedesktop.DBus.Error.AccessDenied')\n"
    "import os\n"
    "self.kept_pipe = os.pipe()\n"
    "ret = dbus.types.UnixFd(self.kept_pipe[0])\n";

bool MakeInhibitRefuseOnce()
{
    GDBusConnection* system = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
    if (system == nullptr) {
        return false;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        system, kLogin1, kLogin1Path, "org.freedesktop.DBus.Mock", "AddMethod",
        g_variant_new("(sssss)", "org.freedesktop.login1.Manager", "Inhibit", "ssss", "h",
                      kRefusingOnce),
        nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
    g_object_unref(system);
    if (reply == nullptr) {
        return false;
    }
    g_variant_unref(reply);
    return true;
}

TEST(SleepInhibitor, ARefusalIsAskedAgainAtTheNextHoldOff)
{
    PrivateBuses buses;
    ASSERT_TRUE(buses.Start());
    ASSERT_TRUE(buses.Mock(PrivateBuses::Bus::System, kLogin1, {"--template", "logind"}));
    ASSERT_TRUE(MakeInhibitRefuseOnce());
    {
        DesktopWatch watch([](DesktopEvent) {});
        // Each unlock asks again; the first answer is a refusal.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!watch.HoldingSleep() && std::chrono::steady_clock::now() < end) {
            watch.HoldOffSleep();
            DispatchDesktopEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(watch.HoldingSleep());
        const std::string calls = PrivateBuses::Call(
            PrivateBuses::Bus::System, kLogin1, kLogin1Path, "org.freedesktop.DBus.Mock.GetCalls");
        EXPECT_NE(calls.find("Inhibit"), calls.rfind("Inhibit")) << calls;
    }
    buses.Stop();
}

}  // namespace
