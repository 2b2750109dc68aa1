#include "DialogPlacement.h"

#include "UiHelpers.h"

#include <wx/display.h>
#include <wx/font.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <algorithm>
#include <memory>

void CentreOnParentInWorkArea(wxTopLevelWindow* window)
{
    window->CentreOnParent();
    KeepOnScreen(window);
}

void KeepOnScreen(wxTopLevelWindow* window)
{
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

namespace {

wxSize WorkAreaSize(wxTopLevelWindow* window)
{
    const int display = wxDisplay::GetFromWindow(window);
    return wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display))
        .GetClientArea()
        .GetSize();
}

// The font a point smaller, or about as much smaller as the window is too large.
bool ShrinkToFit(wxTopLevelWindow* dialog, wxFont& font, const wxSize& outer)
{
    const wxSize area = WorkAreaSize(dialog);
    if ((outer.x <= area.x && outer.y <= area.y) || font.GetPointSize() <= 6) {
        return false;
    }
    // Text grows about in step with the font: one guess, then a point at a time.
    const double scale =
        std::min(static_cast<double>(area.x) / outer.x, static_cast<double>(area.y) / outer.y);
    const int points =
        std::min(font.GetPointSize() - 1, static_cast<int>(font.GetPointSize() * scale));
    font.SetPointSize(std::max(6, points));
    ApplyFontRecursively(dialog, font);
    return true;
}

// Once GTK has drawn the new font, and the dialog has fitted itself to it.
void ShrinkAfterDraws(wxWeakRef<wxTopLevelWindow> dialog, wxFont font, int triesLeft)
{
    if (!dialog || triesLeft == 0) {
        return;
    }
    dialog->CallAfter([dialog, font, triesLeft]() mutable {
        if (!dialog) {
            return;
        }
        if (ShrinkToFit(dialog.get(), font, dialog->GetSize())) {
            ShrinkAfterDraws(dialog, font, triesLeft - 1);
        } else {
            KeepOnScreen(dialog.get());
        }
    });
}

}  // namespace

void ApplyFontWithinScreen(wxTopLevelWindow* dialog, const wxFont& font)
{
    wxFont fitting = font;
    ApplyFontRecursively(dialog, fitting);
    for (int tries = 0; tries < 40; ++tries) {
        const wxSize need =
            dialog->GetSizer() ? dialog->GetSizer()->GetMinSize() : dialog->GetSize();
        if (!ShrinkToFit(dialog, fitting, dialog->GetSize() - dialog->GetClientSize() + need)) {
            break;
        }
    }
    ShrinkAfterDraws(dialog, fitting, 20);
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
