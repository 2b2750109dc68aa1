#pragma once

#include <wx/string.h>

#include <ostream>

// Reports which language, catalogue and help book a program started from
// executablePath would use, without opening a window or reading the data
// file. True when both the catalogue (for a translated language) and the book
// are there.
bool CheckResources(const wxString& executablePath, std::ostream& out);
