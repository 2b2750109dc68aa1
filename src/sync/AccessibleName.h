#pragma once

#include <wx/string.h>

class wxWindow;

// Names a control for screen readers, where no label next to it does: the
// window name and the name its accessible object reports. Lists are named on
// the view inside their scrolled frame too, the part that takes the focus.
void SetAccessibleName(wxWindow* window, const wxString& name);

// The name a screen reader hears for window's focusable part.
wxString AccessibleName(wxWindow* window);
