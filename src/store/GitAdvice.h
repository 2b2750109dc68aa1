#pragma once

#include "GitWorkTree.h"

#include <wx/string.h>

// A path as the user would type it in a shell: quoted when it has to be.
wxString ForShell(const wxString& path);

// What to run when git keeps the data file at path without the driver, or
// stopped on it in a merge, every path quoted so that the command can be
// pasted into a shell; empty when nothing is to be done. The window and the
// command line say the same.
wxString GitAdvice(const GitState& state, const wxString& path);
