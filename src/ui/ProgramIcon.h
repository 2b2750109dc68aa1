#pragma once

#include <wx/iconbndl.h>

class wxTopLevelWindow;

// The program's icon at the sizes window managers ask for.
wxIconBundle ProgramIcons();

// Gives window the program's icon and makes it the default of every window
// opened later without one of its own (dialogs, the help viewer).
void SetProgramIcons(wxTopLevelWindow* window);
