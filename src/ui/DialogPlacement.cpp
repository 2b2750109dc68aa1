#include "DialogPlacement.h"

#include <wx/display.h>
#include <wx/toplevel.h>

#include <algorithm>

void CentreOnParentInWorkArea(wxTopLevelWindow* window)
{
    window->CentreOnParent();
    const int display = wxDisplay::GetFromWindow(window);
    const wxRect area =
        wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    const wxRect rect = window->GetRect();
    const int x = std::max(area.x, std::min(rect.x, area.GetRight() + 1 - rect.width));
    const int y = std::max(area.y, std::min(rect.y, area.GetBottom() + 1 - rect.height));
    if (x != rect.x || y != rect.y) {
        window->Move(x, y);
    }
}
