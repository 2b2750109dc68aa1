/*
 * Builds one bundle from the three XPM pictures compiled into the program and sets it on a window.
 */
#include "ProgramIcon.h"

#include <wx/icon.h>
#include <wx/toplevel.h>

#include "clavorium16.xpm"
#include "clavorium32.xpm"
#include "clavorium48.xpm"

wxIconBundle ProgramIcons()
{
    wxIconBundle icons;
    for (const char* const* picture : {clavorium16_xpm, clavorium32_xpm, clavorium48_xpm}) {
        icons.AddIcon(wxIcon(picture));
    }
    return icons;
}

void SetProgramIcons(wxTopLevelWindow* window)
{
    window->SetIcons(ProgramIcons());
}
