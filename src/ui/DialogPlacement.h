#pragma once

class wxTopLevelWindow;

// Centres window on its parent, then moves it inside the display's work area:
// the main window sits in a corner, so a dialog wider than it would reach
// past the screen's edge.
void CentreOnParentInWorkArea(wxTopLevelWindow* window);

// Sizes dialog to its sizer and centres it as above, then does both again
// whenever GTK's first draws of the text make it grow.
void FitAndCentreInWorkArea(wxTopLevelWindow* dialog);
