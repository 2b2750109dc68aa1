/*
 * Picks the GDK backend from three environment variables and applies the choice to this process.
 * The choice itself is a pure function of its arguments; the flag ForcedHere links the later
 * removal to the earlier setting, so a value that came from outside is left alone.
 */
#include "DisplayBackend.h"

#include <cstdlib>

namespace {

bool Set(const char* value)
{
    return value != nullptr && *value != '\0';
}

// Whether this process set GDK_BACKEND itself.
bool ForcedHere = false;

}  // namespace

BackendChoice ChooseDisplayBackend(const char* waylandDisplay, const char* display,
                                   const char* gdkBackend)
{
    BackendChoice choice;
    // An empty variable counts as unset. Without Wayland, or with a backend already named, both
    // flags stay false and nothing is changed or printed.
    if (!Set(waylandDisplay) || Set(gdkBackend)) {
        return choice;
    }
    if (Set(display)) {
        choice.ForceX11 = true;
    } else {
        choice.XWaylandMissing = true;
    }
    return choice;
}

std::string XWaylandMissingLine()
{
    return "clavorium: XWayland is not available; the window cannot stay on top in the corner "
           "of the screen.";
}

void UseXWaylandWhereAvailable(std::ostream& err)
{
    const BackendChoice choice = ChooseDisplayBackend(
        std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"), std::getenv("GDK_BACKEND"));
    if (choice.ForceX11) {
        setenv("GDK_BACKEND", "x11", 1);
        ForcedHere = true;
    } else if (choice.XWaylandMissing) {
        err << XWaylandMissingLine() << '\n';
    }
}

void ForgetForcedBackend()
{
    if (ForcedHere) {
        unsetenv("GDK_BACKEND");
        ForcedHere = false;
    }
}
