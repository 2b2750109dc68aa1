#pragma once

class wxTopLevelWindow;

// Centres window on its parent, then moves it inside the display's work area:
// the main window sits in a corner, so a dialog wider than it would reach
// past the screen's edge.
void CentreOnParentInWorkArea(wxTopLevelWindow* window);
