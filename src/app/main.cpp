/*
 * Turns core dumps off first, then either runs the resource check and returns its verdict as exit
 * status, or starts the windowed program.
 */
#include "ClavoriumApp.h"
#include "CoreDumps.h"
#include "DisplayBackend.h"
#include "ResourceCheck.h"

#include <wx/init.h>
#include <wx/stdpaths.h>

#include <cstring>
#include <iostream>

namespace {

// An installation check that needs no display: wxBase only.
int RunResourceCheck(int argc, char** argv)
{
    // Set before wxInitializer, which would otherwise create ClavoriumApp.
    wxApp::SetInstance(new wxAppConsole);
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk()) {
        return 1;
    }
    return CheckResources(wxStandardPaths::Get().GetExecutablePath(), std::cout) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    DisableCoreDumps();
    if (argc == 2 && std::strcmp(argv[1], "--check-resources") == 0) {
        return RunResourceCheck(argc, argv);
    }
    // Must precede wxEntry, where the toolkit opens its display.
    UseXWaylandWhereAvailable(std::cerr);
    return wxEntry(argc, argv);
}

wxIMPLEMENT_APP_NO_MAIN(ClavoriumApp);
