#pragma once

#include <wx/string.h>

// Overwrites the characters of text with zeros where they lie, then empties it: clearing
// alone leaves them in freed or spare memory. Copies made earlier (conversions, other
// strings) are not reached.
void WipeString(wxString& text);
