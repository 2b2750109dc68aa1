#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

#include <vector>

// The arithmetic of the site list printout. Lengths on paper are millimetres;
// the logical page has 3 units per millimetre of printable width.

struct PageMargins {
    int Left = 20;
    int Right = 20;
    int Top = 20;
    int Bottom = 20;
};

struct LogicalPage {
    int Width = 0;
    int Height = 0;
    bool Empty() const { return Width <= 0 || Height <= 0; }
};

// The logical page for a paper of widthMm x heightMm: the printable area's
// proportions, in single precision and truncated. Empty when the margins leave
// no printable area.
LogicalPage LogicalPageSize(int widthMm, int heightMm, bool landscape, const PageMargins& margins);

// The table's relative column widths: website, id, password, additional data.
const std::vector<int>& TableColumnWidths();

// Printed widths of columns of the given relative widths on a page.
std::vector<int> PrintedColumnWidths(int pageWidth, const std::vector<int>& tableWidths);

// Where each printed column starts: the first at 2, each next one after the
// previous one's width.
std::vector<int> ColumnStarts(const std::vector<int>& printedWidths);

// How many table rows fit a page, from the heights of the title and body fonts.
struct RowLayout {
    int LineHeight = 0;
    int RowsPerPage = 0;  // below 1: the page is too small for the list
    bool Fits() const { return RowsPerPage >= 1; }
};
RowLayout LayOutRows(int pageHeight, int titleTextHeight, int bodyTextHeight);

// Pages for rowCount rows; the count always leaves room after the last row,
// so a last page may show only the frame and the headings. rowsPerPage >= 1.
int PageCount(int rowCount, int rowsPerPage);

// The rows of page p (from 1): indices First up to End - 1 over the whole table.
struct RowRange {
    int First = 0;
    int End = 0;
};
RowRange RowsOfPage(int page, int rowsPerPage, int rowCount);

// "Page 2/5". Neither part is translated.
wxString PageLabel(int page, int pageCount);

// True for the French languages of the toolkit, which print the day before
// the month.
bool DayBeforeMonth(int languageCode);

// "Printed on March 05 2024 14:07", or "Printed on 05 mars 2024 14:07" when
// the day comes first; the words are translated.
wxString DateLine(const wxDateTime& when, int languageCode);
