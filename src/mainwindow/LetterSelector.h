#pragma once

#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/string.h>

#include <optional>
#include <vector>

class wxCloseEvent;
class wxDC;
class wxKeyEvent;
class wxMouseEvent;
class wxPaintEvent;

// The picker's cells, row by row: cell (row r, column c) holds
// LetterTable[c + LetterColumns * r]. The last one, a space, is crossed out.
inline constexpr char LetterTable[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
constexpr int LetterColumns = 9;
constexpr int LetterRows = 3;
constexpr int LetterCellSize = 20;
constexpr int LetterFontSize = 9;

// The character of the cell under (x, y) in grid coordinates, or 0 outside
// the grid.
char LetterAt(int x, int y);

// Paints the checkerboard of letters and the crossed-out cell.
void DrawLetterGrid(wxDC& dc);

// The first line at or after topSiteCount whose upper-cased first character
// is letter, if any. Lines before topSiteCount are the frequent-sites section.
std::optional<int> FindLetterLine(const std::vector<wxString>& lines, int topSiteCount,
                                  char letter);
std::optional<int> FindLetterLine(const wxArrayString& lines, int topSiteCount, char letter);

// Where the picker opens: over the top of the frame, at the left edge of its
// site list.
wxPoint LetterPickerPosition(const wxWindow* frame, const wxWindow* siteList);

// The small borderless picker that holds the letter grid.
class Lettres : public wxDialog {
public:
    Lettres(wxWindow* parent, const wxPoint& position);

    // Shows a picker modally and returns the clicked character, or 0 when it
    // was closed without a click.
    static char Pick(wxWindow* parent, const wxPoint& position);

    // Remembers letter and asks the picker to close.
    void PickLetter(char letter);

private:
    void CreateControls();
    void OnLettresClose(wxCloseEvent& event);
    void OnLettresKey(wxKeyEvent& event);

    wxPoint Where;
    char Picked = 0;

    wxDECLARE_EVENT_TABLE();
};

class LetterSelector : public wxPanel {
public:
    explicit LetterSelector(wxWindow* parent);

private:
    void OnLetterPaint(wxPaintEvent& event);
    void OnLetterClick(wxMouseEvent& event);
};
