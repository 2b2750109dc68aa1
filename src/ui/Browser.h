#pragma once

#include <wx/string.h>

class wxWindow;

// Opens address in the user's web browser. When none can open it, says so in
// the program's own words, in a message above parent, instead of the
// toolkit's error. Nothing happens for an empty address.
void OpenInBrowser(wxWindow* parent, const wxString& address);

// The message shown when no browser could open an address.
wxString NoBrowserMessage();
