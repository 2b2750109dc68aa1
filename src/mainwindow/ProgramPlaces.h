#pragma once

#include <wx/string.h>

// Where the program finds itself and what it ships with, found once at
// start-up.
struct ProgramPlaces {
    wxString ExecutablePath;
    wxString ProgramFolder;
    wxString ResourceFolder;
    wxString LanguageFolder;  // the resources of the user's language
    wxString HelpBookPath;    // the help book in the user's language, else the English one
};
