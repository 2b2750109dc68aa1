/*
 * Shows a small grid of letters in a modal dialog and turns a click into a character, and finds
 * the list line that such a character leads to. Pick runs the dialog; its child panel paints the
 * grid and maps a mouse release to a cell through LetterAt. The letter goes to PickLetter, which
 * stores it in Picked and closes the dialog; the close handler passes it on as the modal result,
 * which Pick checks before returning it. Painting and hit-testing share the same table and cell
 * size, so they must change together.
 */
#include "LetterSelector.h"

#include "HelpPages.h"

#include <cstring>

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/pen.h>
#include <wx/sizer.h>

namespace {

const wxColour LightGreen(200, 255, 200);
const wxColour White(255, 255, 255);
const wxColour Black(0, 0, 0);
const wxColour Red(255, 0, 0);

// One pixel smaller than a cell each way, so neighbouring squares leave a thin gap between them.
wxBitmap FilledSquare(const wxColour& colour)
{
    wxBitmap square(LetterCellSize - 1, LetterCellSize - 1);
    wxMemoryDC dc(square);
    dc.SetBackground(wxBrush(colour));
    dc.Clear();
    // Releases the bitmap from the memory DC, since a bitmap still selected into one must not be
    // drawn through another.
    dc.SelectObject(wxNullBitmap);
    return square;
}

}  // namespace

char LetterAt(int x, int y)
{
    // A release can arrive outside the grid when the press started inside it.
    if (x < 0 || y < 0) {
        return 0;
    }
    // Division truncates toward zero, so x = -5 would land in column 0 without the test above.
    // Example: (45, 25) is column 2, row 1, so index 2 + 9 * 1 = 11, the letter L.
    const int column = x / LetterCellSize;
    const int row = y / LetterCellSize;
    if (column >= LetterColumns || row >= LetterRows) {
        return 0;
    }
    return LetterTable[column + LetterColumns * row];
}

void DrawLetterGrid(wxDC& dc)
{
    dc.SetFont(wxFont(LetterFontSize, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL,
                      false, "Tahoma"));
    dc.SetTextForeground(Black);
    const wxBitmap white = FilledSquare(White);
    const wxBitmap green = FilledSquare(LightGreen);

    for (int row = 0; row < LetterRows; ++row) {
        for (int column = 0; column < LetterColumns; ++column) {
            const int x = column * LetterCellSize;
            const int y = row * LetterCellSize;
            // Compared with 0, not 1: column 0 of row 1 gives -1 % 2 = -1, which is odd too.
            dc.DrawBitmap((column - row) % 2 != 0 ? white : green, x, y, true);
            const wxString letter(LetterTable[column + LetterColumns * row]);
            wxCoord width = 0;
            wxCoord height = 0;
            dc.GetTextExtent(letter, &width, &height);
            dc.DrawText(letter, (LetterCellSize - width) / 2 + x,
                        (LetterCellSize - height) / 2 + y);
        }
    }

    // Drawn last, to lie over the last cell, whose corners are (160, 40) and (180, 60).
    const int left = (LetterColumns - 1) * LetterCellSize;
    const int top = (LetterRows - 1) * LetterCellSize;
    const int right = LetterColumns * LetterCellSize;
    const int bottom = LetterRows * LetterCellSize;
    dc.SetPen(wxPen(Red, 5, wxPENSTYLE_SOLID));
    dc.DrawLine(left + 5, top + 5, right - 6, bottom - 5);
    dc.DrawLine(left + 5, bottom - 5, right - 6, top + 5);
}

// The result counts from the start of the whole list: for "zoo", "apple", "Bank" with topSiteCount
// 1, B gives 2. Only the line's character is upper-cased, so a lower-case letter finds nothing.
std::optional<int> FindLetterLine(const std::vector<wxString>& lines, int topSiteCount, char letter)
{
    const wxUniChar wanted(static_cast<unsigned char>(letter));
    for (std::size_t line = topSiteCount > 0 ? static_cast<std::size_t>(topSiteCount) : 0;
         line < lines.size(); ++line) {
        if (!lines[line].empty() && wxString(lines[line][0]).Upper()[0] == wanted) {
            return static_cast<int>(line);
        }
    }
    return std::nullopt;
}

std::optional<int> FindLetterLine(const wxArrayString& lines, int topSiteCount, char letter)
{
    return FindLetterLine(std::vector<wxString>(lines.begin(), lines.end()), topSiteCount, letter);
}

wxPoint LetterPickerPosition(const wxWindow* frame, const wxWindow* siteList)
{
    const wxPoint frameOnScreen = frame->GetScreenPosition();
    const wxPoint listInClient = frame->ScreenToClient(siteList->GetScreenPosition());
    return wxPoint(frameOnScreen.x + listInClient.x, frameOnScreen.y);
}

wxBEGIN_EVENT_TABLE(Lettres, wxDialog)
    EVT_CLOSE(Lettres::OnLettresClose)
    EVT_CHAR_HOOK(Lettres::OnLettresKey)
wxEND_EVENT_TABLE();

Lettres::Lettres(wxWindow* parent, const wxPoint& position) : Where(position)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, wxID_ANY, wxEmptyString, position, wxDefaultSize, wxCLOSE_BOX,
                     "dialog");
    CreateControls();
    SetHelpPage(this, helppage::LetterPicker);
    if (GetSizer() != nullptr) {
        GetSizer()->SetSizeHints(this);
    }
    // GTK centres a dialog on a shown parent as it maps it, whatever position
    // it was given: move it once it is on screen.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown()) {
            Move(Where);
            // Runs from the event loop after this handler has returned, to undo a placement made
            // in between.
            CallAfter([this] { Move(Where); });
        }
    });
}

char Lettres::Pick(wxWindow* parent, const wxPoint& position)
{
    Lettres picker(parent, position);
    // Anything but a letter of the grid (a Cancel from the toolkit, say) is no
    // pick: cut to a char, wxID_CANCEL would be a non-ASCII byte.
    const int result = picker.ShowModal();
    // The test for 0 matters because strchr would find the table's terminator. The space of the
    // crossed-out cell counts as no pick.
    const bool letter =
        result > 0 && result < 128 && result != ' ' && std::strchr(LetterTable, result) != nullptr;
    return letter ? static_cast<char>(result) : 0;
}

void Lettres::CreateControls()
{
    const wxSize grid(LetterColumns * LetterCellSize, LetterRows * LetterCellSize);
    SetClientSize(grid);
    Layout();
    auto* panel = new LetterSelector(this);
    panel->SetSize(0, 0, grid.x, grid.y);
    panel->Show();
}

void Lettres::PickLetter(char letter)
{
    // Set before Close, which calls the close handler at once, and that reads Picked.
    Picked = letter;
    Close();
}

void Lettres::OnLettresClose(wxCloseEvent& WXUNUSED(event))
{
    // Only a click picks: closing by any other means leaves Picked at 0.
    if (IsModal()) {
        EndModal(static_cast<unsigned char>(Picked));
    } else {
        Hide();
    }
}

void Lettres::OnLettresKey(wxKeyEvent& event)
{
    // Without a title bar or a Cancel button, nothing else lets the keyboard
    // dismiss the picker.
    if (event.GetKeyCode() == WXK_ESCAPE) {
        // Goes through the close handler like a click, but with Picked still 0.
        Close();
    } else {
        event.Skip();
    }
}

LetterSelector::LetterSelector(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel")
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &LetterSelector::OnLetterPaint, this);
    Bind(wxEVT_LEFT_UP, &LetterSelector::OnLetterClick, this);
}

void LetterSelector::OnLetterPaint(wxPaintEvent& WXUNUSED(event))
{
    // A paint handler must create this DC even if it draws nothing, or some platforms keep sending
    // paint events.
    wxPaintDC dc(this);
    PrepareDC(dc);
    DrawLetterGrid(dc);
}

void LetterSelector::OnLetterClick(wxMouseEvent& event)
{
    const char letter = LetterAt(event.GetX(), event.GetY());
    // A release outside the grid leaves the picker open for another try.
    if (letter == 0) {
        return;
    }
    if (auto* picker = dynamic_cast<Lettres*>(GetParent())) {
        picker->PickLetter(letter);
    }
}
