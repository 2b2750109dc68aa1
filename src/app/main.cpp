#include "ClavoriumApp.h"
#include "CoreDumps.h"
#include "ResourceCheck.h"

#include <wx/init.h>
#include <wx/stdpaths.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

// An installation check that needs no display: wxBase only.
int RunResourceCheck(int argc, char** argv)
{
    wxApp::SetInstance(new wxAppConsole);
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk()) {
        return 1;
    }
    return CheckResources(wxStandardPaths::Get().GetExecutablePath(), std::cout) ? 0 : 1;
}

}  // namespace

// Stay-on-top and the corner anchor need an X11 window; under Wayland the
// program runs through XWayland.
int main(int argc, char** argv)
{
    DisableCoreDumps();
    if (argc == 2 && std::strcmp(argv[1], "--check-resources") == 0) {
        return RunResourceCheck(argc, argv);
    }
    if (std::getenv("WAYLAND_DISPLAY") != nullptr && std::getenv("GDK_BACKEND") == nullptr) {
        setenv("GDK_BACKEND", "x11", 1);
    }
    return wxEntry(argc, argv);
}

wxIMPLEMENT_APP_NO_MAIN(ClavoriumApp);
