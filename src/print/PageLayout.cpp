/*
 * Computes the measures and texts of the printed list without touching a device. The height of a
 * page goes into LayOutRows, and the rows per page it returns drive both PageCount and RowsOfPage,
 * so these agree only when given the same value. Column starts are likewise built from the printed
 * widths. No function keeps changing state, but the month names and the date line follow the
 * current translation.
 */
#include "PageLayout.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>

namespace {

// Also catches the infinity or NaN that LogicalPageSize gets when the margins use up the shorter
// side and it divides by zero.
int Truncate(float value)
{
    // A paper too small for its margins gives no page rather than a wrapped
    // integer.
    if (!std::isfinite(value) || value <= 0.0f) {
        return 0;
    }
    return static_cast<int>(value);
}

// Any number outside 1 to 11 gives December, so the caller has to pass a valid month.
wxString MonthName(int month)
{
    switch (month) {
        case 1:
            return _("January");
        case 2:
            return _("February");
        case 3:
            return _("March");
        case 4:
            return _("April");
        case 5:
            return _("May");
        case 6:
            return _("June");
        case 7:
            return _("July");
        case 8:
            return _("August");
        case 9:
            return _("September");
        case 10:
            return _("October");
        case 11:
            return _("November");
        default:
            return _("December");
    }
}

}  // namespace

LogicalPage LogicalPageSize(int widthMm, int heightMm, bool landscape, const PageMargins& margins)
{
    // The paper's sides may come in either order; only the landscape flag decides which one
    // becomes the width.
    const float shorter = static_cast<float>(std::min(widthMm, heightMm));
    const float longer = static_cast<float>(std::max(widthMm, heightMm));
    const auto ml = static_cast<float>(margins.Left);
    const auto mr = static_cast<float>(margins.Right);
    const auto mt = static_cast<float>(margins.Top);
    const auto mb = static_cast<float>(margins.Bottom);
    LogicalPage page;
    if (!landscape) {
        // A paper of 210 x 297 with margins of 20 gives (21 - 2 - 2) * 30 = 510 wide and 257 / 170
        // * 510 = 771 high. Landscape swaps the two results.
        page.Width = Truncate((shorter / 10 - ml / 10 - mr / 10) * 30);
        page.Height =
            Truncate(((longer - mt - mb) / (shorter - ml - mr)) * static_cast<float>(page.Width));
    } else {
        page.Height = Truncate((shorter / 10 - mt / 10 - mb / 10) * 30);
        page.Width =
            Truncate(((longer - ml - mr) / (shorter - mt - mb)) * static_cast<float>(page.Height));
    }
    if (page.Empty()) {
        return {};
    }
    return page;
}

const std::vector<int>& TableColumnWidths()
{
    static const std::vector<int> widths = {150, 250, 200, 250};
    return widths;
}

// Shares the page out in proportion and truncates, so a few units may stay unused at the right. A
// page 510 wide with the table's widths, 850 in all, gives 90, 150, 120 and 150.
std::vector<int> PrintedColumnWidths(int pageWidth, const std::vector<int>& tableWidths)
{
    int sum = 0;
    for (int width : tableWidths) {
        sum += width;
    }
    std::vector<int> printed;
    for (int width : tableWidths) {
        const float share = static_cast<float>(pageWidth) / static_cast<float>(sum);
        printed.push_back(static_cast<int>(share * static_cast<float>(width)));
    }
    return printed;
}

// Widths of 90, 150, 120 and 150 give starts of 2, 92, 242 and 362.
std::vector<int> ColumnStarts(const std::vector<int>& printedWidths)
{
    std::vector<int> starts;
    int x = 2;
    for (int width : printedWidths) {
        starts.push_back(x);
        x += width;
    }
    return starts;
}

RowLayout LayOutRows(int pageHeight, int titleTextHeight, int bodyTextHeight)
{
    RowLayout rows;
    rows.LineHeight = bodyTextHeight + 1;
    // What is left below the title lines and the heading row. A page 771 high with text heights of
    // 14 and 9 has lines of 10 and room for 771 - 28 - 10 - 5 = 728, so 72 rows.
    const int room = pageHeight - 2 * titleTextHeight - rows.LineHeight - 5;
    rows.RowsPerPage = room > 0 ? room / rows.LineHeight : 0;
    return rows;
}

int PageCount(int rowCount, int rowsPerPage)
{
    // At 72 rows a page, 69 rows take one page, while 70 rows already give 72 / 72 + 1 = 2. An
    // empty table still gets a page.
    return (rowCount + 2) / rowsPerPage + 1;
}

RowRange RowsOfPage(int page, int rowsPerPage, int rowCount)
{
    RowRange range;
    // Both ends are capped at rowCount, so a page past the last row gets an empty range. For 100
    // rows at 72 a page, page 2 covers 72 up to 99.
    range.First = std::min((page - 1) * rowsPerPage, rowCount);
    range.End = std::min(page * rowsPerPage, rowCount);
    return range;
}

wxString PageLabel(int page, int pageCount)
{
    return "Page " + wxString::Format("%d/%d", page, pageCount);
}

bool DayBeforeMonth(int languageCode)
{
    const wxLanguageInfo* info = wxLocale::GetLanguageInfo(languageCode);
    // A language code the toolkit does not know gives no info and falls back to the month first.
    return info != nullptr && info->CanonicalName.StartsWith("fr");
}

wxString DateLine(const wxDateTime& when, int languageCode)
{
    const wxString date = when.Format("%Y-%m-%d");
    const wxString time = when.Format("%H:%M:%S");
    long month = 0;
    // The offsets rest on the fixed form "2024-03-05": month at 5, day at 8. ToLong reads base 10,
    // so "08" and "09" parse too; the day stays text and keeps its leading zero.
    date.Mid(5, 2).ToLong(&month);
    const wxString day = date.Mid(8, 2);
    wxString line = _("Printed on") + " ";
    if (DayBeforeMonth(languageCode)) {
        line += day + " " + MonthName(static_cast<int>(month));
    } else {
        line += MonthName(static_cast<int>(month)) + " " + day;
    }
    return line + " " + date.Left(4) + " " + time.Left(5);
}
