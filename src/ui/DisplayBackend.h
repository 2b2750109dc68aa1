#pragma once

#include <ostream>
#include <string>

// Staying on top and keeping to the screen's corner need an X11 window, so
// under Wayland the program runs through XWayland.
struct BackendChoice {
    bool ForceX11 = false;         // run this process on GDK's X11 backend
    bool XWaylandMissing = false;  // Wayland without an X display: say so, run on Wayland
};

// From WAYLAND_DISPLAY, DISPLAY and GDK_BACKEND (null when unset). A backend
// the user chose is kept.
BackendChoice ChooseDisplayBackend(const char* waylandDisplay, const char* display,
                                   const char* gdkBackend);

// The line printed when XWayland is missing.
std::string XWaylandMissingLine();

// Applies the choice for the environment before GTK starts: sets GDK_BACKEND
// or prints the line to err.
void UseXWaylandWhereAvailable(std::ostream& err);

// Takes back the GDK_BACKEND set above once GTK has opened its display, so
// the programs started from here (the browser, an installer) pick their own.
void ForgetForcedBackend();
