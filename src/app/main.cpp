#include "ClavoriumApp.h"

#include <cstdlib>

// Stay-on-top and the corner anchor need an X11 window; under Wayland the
// program runs through XWayland.
int main(int argc, char** argv)
{
    if (std::getenv("WAYLAND_DISPLAY") != nullptr && std::getenv("GDK_BACKEND") == nullptr) {
        setenv("GDK_BACKEND", "x11", 1);
    }
    return wxEntry(argc, argv);
}

wxIMPLEMENT_APP_NO_MAIN(ClavoriumApp);
