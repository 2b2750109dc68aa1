/*
 * Keeps top-level windows inside the work area of one display. A dialog is sized from its sizer
 * and placed, then checked after its draws; it is placed again only when its size differs from the
 * last placed one, so moving it by hand is not undone.
 */
#include "DialogPlacement.h"

#include "UiHelpers.h"

#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <memory>

void CentreOnParentInWorkArea(wxTopLevelWindow* window)
{
    window->CentreOnParent();
    const int display = wxDisplay::GetFromWindow(window);
    const wxRect area =
        wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    const wxRect rect = window->GetRect();
    // The outer max makes the left edge win when the window is too wide. In an area from 0 to
    // 1920, a window 400 wide at 1700 moves to 1520; one 2000 wide gets -80, then 0.
    const int x = std::max(area.x, std::min(rect.x, area.GetRight() + 1 - rect.width));
    const int y = std::max(area.y, std::min(rect.y, area.GetBottom() + 1 - rect.height));
    if (x != rect.x || y != rect.y) {
        window->Move(x, y);
    }
}

void FitAndCentreInWorkArea(wxTopLevelWindow* dialog)
{
    dialog->GetSizer()->SetSizeHints(dialog);
    CentreOnParentInWorkArea(dialog);
    // GTK measures text only once it draws: grow then, and place again when
    // the size changed.
    auto placedSize = std::make_shared<wxSize>(dialog->GetSize());
    AfterEachDraw(dialog, [dialog, placedSize] {
        if (OutgrownAfterRemeasure(dialog)) {
            dialog->GetSizer()->SetSizeHints(dialog);
        }
        if (dialog->GetSize() != *placedSize) {
            CentreOnParentInWorkArea(dialog);
            *placedSize = dialog->GetSize();
        }
    });
}
