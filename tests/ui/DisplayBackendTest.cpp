/*
 * Checks how the display backend is picked from three environment variables, and how that pick is
 * applied to the process. The table tests pass values straight to ChooseDisplayBackend and touch
 * no environment. The fixture tests change the real variables around UseXWaylandWhereAvailable and
 * ForgetForcedBackend, so they run between a save and a restore.
 */
#include "DisplayBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// A null pointer stands for an unset variable and "" for one that is set but empty. The two flags
// are the expected result.
struct BackendCase {
    const char* Name;
    const char* WaylandDisplay;
    const char* Display;
    const char* GdkBackend;
    bool ForceX11;
    bool XWaylandMissing;
};

class DisplayBackendChoice : public ::testing::TestWithParam<BackendCase> {};

TEST_P(DisplayBackendChoice, RunsThroughXWaylandWhereThereIsOne)
{
    const BackendCase& c = GetParam();
    const BackendChoice choice = ChooseDisplayBackend(c.WaylandDisplay, c.Display, c.GdkBackend);
    EXPECT_EQ(choice.ForceX11, c.ForceX11);
    EXPECT_EQ(choice.XWaylandMissing, c.XWaylandMissing);
}

// An empty variable counts as unset: "wayland-0" with an empty DISPLAY reports XWayland as
// missing, and an empty WAYLAND_DISPLAY is no Wayland session. A backend already given turns both
// flags off.
const BackendCase kBackends[] = {
    {"X11Session", nullptr, ":0", nullptr, false, false},
    {"WaylandWithXWayland", "wayland-0", ":0", nullptr, true, false},
    {"WaylandWithoutXWayland", "wayland-0", nullptr, nullptr, false, true},
    {"WaylandWithEmptyDisplay", "wayland-0", "", nullptr, false, true},
    {"BackendChosenByTheUser", "wayland-0", ":0", "wayland", false, false},
    {"EmptyWaylandDisplay", "", ":0", nullptr, false, false},
};

INSTANTIATE_TEST_SUITE_P(Sessions, DisplayBackendChoice, ::testing::ValuesIn(kBackends),
                         [](const auto& info) { return std::string(info.param.Name); });

// Saves and restores the variables the choice reads.
class BackendEnvironment : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (auto& variable : Saved) {
            const char* value = std::getenv(variable.Name);
            // Kept apart from the value, so that an unset variable is not restored as an empty
            // one.
            variable.Set = value != nullptr;
            // Copied, because a later setenv may invalidate the pointer getenv returned.
            variable.Value = value != nullptr ? value : "";
        }
    }
    void TearDown() override
    {
        for (const auto& variable : Saved) {
            if (variable.Set) {
                setenv(variable.Name, variable.Value.c_str(), 1);
            } else {
                unsetenv(variable.Name);
            }
        }
    }

    struct Variable {
        const char* Name;
        bool Set = false;
        std::string Value;
    };
    Variable Saved[3] = {
        {"WAYLAND_DISPLAY", false, ""}, {"DISPLAY", false, ""}, {"GDK_BACKEND", false, ""}};
};

TEST_F(BackendEnvironment, TheForcedBackendIsNotHandedOnToChildren)
{
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    setenv("DISPLAY", ":0", 1);
    unsetenv("GDK_BACKEND");
    std::ostringstream err;
    UseXWaylandWhereAvailable(err);
    // Stops here on null, which the string comparison below could not report as clearly.
    ASSERT_NE(std::getenv("GDK_BACKEND"), nullptr);
    EXPECT_STREQ(std::getenv("GDK_BACKEND"), "x11");
    EXPECT_EQ(err.str(), "");
    ForgetForcedBackend();
    EXPECT_EQ(std::getenv("GDK_BACKEND"), nullptr);
}

TEST_F(BackendEnvironment, TheUsersOwnBackendStays)
{
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    // The same value the program would force, so ForgetForcedBackend cannot tell the two apart by
    // looking at the variable alone.
    setenv("GDK_BACKEND", "x11", 1);
    std::ostringstream err;
    UseXWaylandWhereAvailable(err);
    ForgetForcedBackend();
    ASSERT_NE(std::getenv("GDK_BACKEND"), nullptr);
    EXPECT_STREQ(std::getenv("GDK_BACKEND"), "x11");
}

TEST_F(BackendEnvironment, AMissingXWaylandIsSaidInOneLine)
{
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    unsetenv("DISPLAY");
    unsetenv("GDK_BACKEND");
    std::ostringstream err;
    UseXWaylandWhereAvailable(err);
    EXPECT_EQ(err.str(), XWaylandMissingLine() + "\n");
    // With no XWayland nothing is forced, and the session's own backend stays in use.
    EXPECT_EQ(std::getenv("GDK_BACKEND"), nullptr);
}

}  // namespace
