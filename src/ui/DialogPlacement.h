#pragma once

class wxFont;
class wxTopLevelWindow;

// Centres window on its parent, then moves it inside the display's work area:
// the main window sits in a corner, so a dialog wider than it would reach
// past the screen's edge.
void CentreOnParentInWorkArea(wxTopLevelWindow* window);

// Moves window as little as needed to bring it whole inside the display's work area.
void KeepOnScreen(wxTopLevelWindow* window);

// Gives dialog the main window's font, as ApplyFontRecursively does, but no
// larger than lets it fit whole in the display's work area: at the largest
// sizes a form would be wider than the screen.
void ApplyFontWithinScreen(wxTopLevelWindow* dialog, const wxFont& font);

// Sizes dialog to its sizer and centres it as above, then does both again
// whenever GTK's first draws of the text make it grow.
void FitAndCentreInWorkArea(wxTopLevelWindow* dialog);
