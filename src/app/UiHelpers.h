#pragma once

#include <wx/font.h>
#include <wx/string.h>

class wxWindow;

// Gives font to window and every descendant that does not already have it,
// then fits, lays out and repaints each of them.
void ApplyFontRecursively(wxWindow* window, const wxFont& font);

// The program's simple message: caption "Message", one OK button, centred.
void ShowMessage(wxWindow* parent, const wxString& text);

// A Yes/No question with the question icon; true for Yes.
bool AskYesNo(wxWindow* parent, const wxString& question);

// The translated reason why text cannot go into the data file, or an empty
// text when it can.
wxString StorableProblemMessage(const wxString& text);

// The local time stamp of a site: "%Y-%m-%dT%H:%M:%S".
wxString CurrentTimeStamp();
