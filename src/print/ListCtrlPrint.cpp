/*
 * Prints a site list as a ruled table and builds the hidden list control that feeds it.
 * Preparation measures the two fonts on the job's device and derives the row height, rows per page
 * and page count from them. The page queries and the drawing rely on those fields, so preparation
 * has to come first. Each page is drawn in logical units once the device has been scaled, from the
 * title down to the rows. The list is held by reference and has to outlive the printout.
 */
#include "ListCtrlPrint.h"

#include <wx/dc.h>
#include <wx/intl.h>
#include <wx/dcmemory.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>

namespace {

// Blank space kept between a cell's text and the next column, in page units.
constexpr int CellGap = 2;

wxFont Tahoma(int points)
{
    return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                  "Tahoma");
}

// Leaves font selected on dc, so whoever draws next has to set a font of its own.
int TextHeight(wxDC& dc, const wxFont& font)
{
    dc.SetFont(font);
    wxCoord width = 0;
    wxCoord height = 0;
    dc.GetTextExtent("Calibrate", &width, &height);
    return height;
}

}  // namespace

FontHeights MeasureFontHeights(wxDC& dc)
{
    // These sizes repeat TitleFontSize and BodyFontSize. If they differed, the rows would be laid
    // out for another font than the one drawn.
    return {TextHeight(dc, Tahoma(10)), TextHeight(dc, Tahoma(6))};
}

// The row count is taken once, here; rows added to the table later would not be printed.
ListCtrlPrint::ListCtrlPrint(const wxListCtrl& table, const wxString& title, int languageCode,
                             int pageWidth, int pageHeight, const wxPageSetupDialogData& pageSetup)
    : wxPrintout(_("Printout")),
      Table(table),
      Title(title),
      LanguageCode(languageCode),
      RowCount(table.GetItemCount()),
      PageWidth(pageWidth),
      PageHeight(pageHeight),
      PageSetup(pageSetup)
{
}

ListCtrlPrint::~ListCtrlPrint() = default;

wxFont ListCtrlPrint::TitleFont() const
{
    return Tahoma(TitleFontSize);
}

wxFont ListCtrlPrint::BodyFont() const
{
    return Tahoma(BodyFontSize);
}

void ListCtrlPrint::FitPage()
{
    // Scales and shifts the device so that PageWidth by PageHeight logical units fill the area
    // inside the margins. Coordinates used after this call are in those units.
    FitThisSizeToPageMargins(wxSize(PageWidth, PageHeight), PageSetup);
}

void ListCtrlPrint::OnPreparePrinting()
{
    // Measured on the job's own device, scaled as the pages will be, so the
    // rows are as high as the text drawn in them whatever printer was chosen.
    // A PostScript device is usable only once its document has begun, but
    // measures text before.
    wxDC* dc = GetDC();
    if (dc == nullptr) {
        // RowsPerPage keeps 0 and PageCount 1, so the job still offers one page, which OnPrintPage
        // refuses.
        return;
    }
    FitPage();
    const FontHeights heights = MeasureFontHeights(*dc);
    const RowLayout rows = LayOutRows(PageHeight, heights.Title, heights.Body);
    LineHeight = rows.LineHeight;
    RowsPerPage = rows.RowsPerPage;
    // A page too small for one row still counts one page, which is then
    // refused: the print system takes no print job without pages.
    PageCount = rows.Fits() ? ::PageCount(RowCount, RowsPerPage) : 1;
}

void ListCtrlPrint::OnBeginPrinting()
{
    FitPage();
}

bool ListCtrlPrint::HasPage(int page)
{
    return page >= 1 && page <= PageCount;
}

void ListCtrlPrint::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    *minPage = 1;
    *maxPage = PageCount;
    *pageFrom = 1;
    *pageTo = PageCount;
}

bool ListCtrlPrint::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    if (dc == nullptr || !dc->IsOk()) {
        wxMessageBox(_("Printer error"), "Message", wxOK | wxCENTRE);
        return false;
    }
    if (!PageFitsRows()) {
        return false;  // ends the job; the caller says why
    }
    FitPage();
    dc->Clear();
    dc->SetPen(*wxBLACK_PEN);

    const std::vector<int> widths = PrintedColumnWidths(PageWidth, TableColumnWidths());
    const std::vector<int> starts = ColumnStarts(widths);
    // A long text stops short of the next column instead of covering it.
    const auto drawCell = [&](const wxString& text, int column, int y) {
        // The clipper lifts its region when the lambda returns, so each cell is clipped on its own
        // and the ruled lines are not clipped at all. On a page 510 wide the last column starts at
        // 362 and is 150 wide, so its clip ends at 510, the right edge.
        const wxDCClipper clip(*dc,
                               wxRect(starts[column], y, widths[column] - CellGap, LineHeight));
        dc->DrawText(text, starts[column], y);
    };

    dc->SetFont(TitleFont());
    wxCoord titleWidth = 0;
    wxCoord titleHeight = 0;
    dc->GetTextExtent(Title, &titleWidth, &titleHeight);
    dc->DrawText(Title, PageWidth / 2 - titleWidth / 2, 0);

    dc->SetFont(BodyFont());
    dc->DrawText(PageLabel(page, PageCount), 0, titleHeight);
    const wxString dateLine = DateLine(wxDateTime::Now(), LanguageCode);
    wxCoord dateWidth = 0;
    wxCoord dateHeight = 0;
    dc->GetTextExtent(dateLine, &dateWidth, &dateHeight);
    dc->DrawText(dateLine, PageWidth - dateWidth, titleHeight);

    // The title and the line with page number and date take one title height each, the same two
    // heights LayOutRows subtracts.
    const int y0 = 2 * titleHeight;
    dc->DrawLine(0, y0, 0, PageHeight);
    dc->DrawLine(PageWidth, y0, PageWidth, PageHeight);
    dc->DrawLine(0, y0, PageWidth, y0);

    const int columns = Table.GetColumnCount();
    // A table with more columns than TableColumnWidths has entries loses the extra ones here,
    // instead of indexing past the end of starts and widths.
    for (int column = 0; column < columns && column < static_cast<int>(starts.size()); ++column) {
        wxListItem heading;
        heading.SetMask(wxLIST_MASK_TEXT);
        Table.GetColumn(column, heading);
        drawCell(heading.GetText(), column, y0 + 2);
    }
    // The heading row takes one line plus 5, as LayOutRows reckons. With a title height of 14 and
    // a LineHeight of 10, y0 is 28 and y1 is 43.
    const int y1 = LineHeight + y0 + 5;
    dc->DrawLine(0, y1, PageWidth, y1);

    int y = y1 + 3;
    const RowRange rows = RowsOfPage(page, RowsPerPage, RowCount);
    for (int row = rows.First; row < rows.End; ++row) {
        for (int column = 0; column < columns && column < static_cast<int>(starts.size());
             ++column) {
            drawCell(Table.GetItemText(row, column), column, y);
        }
        // Row numbers run over the whole table, not the page, so the ruling carries on across
        // pages. With 15 rows a page, page 2 opens with row 15 and has no rule above it.
        if (row % 2 == 0) {
            dc->DrawLine(0, y, PageWidth, y);
        }
        y += LineHeight;
    }

    dc->DrawLine(0, PageHeight, PageWidth, PageHeight);
    return true;
}

FontHeights EstimateFontHeights()
{
    wxBitmap bitmap(1, 1);
    wxMemoryDC dc(bitmap);
    // An inch holds 25.4 * 3 = 76.2 logical units, so at 96 pixels per inch the scale is about
    // 1.26 and the heights come back in logical units.
    const double pixelsPerUnit = dc.GetPPI().y / (25.4 * 3);
    dc.SetUserScale(pixelsPerUnit, pixelsPerUnit);
    return MeasureFontHeights(dc);
}

wxListCtrl* CreateSiteTable(wxWindow* parent, const std::vector<SiteRecord>& sites)
{
    auto* table = new wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT,
                                 wxDefaultValidator, _("Sites to print"));
    table->Hide();
    const wxString headings[] = {_("Website"), _("Id"), _("Password"), _("Additional data")};
    // Headings, widths and the fields set below share one column order; a change to one has to be
    // made in all of them.
    const std::vector<int>& widths = TableColumnWidths();
    for (int column = 0; column < 4; ++column) {
        table->InsertColumn(column, headings[column], wxLIST_FORMAT_LEFT, widths[column]);
    }
    long row = 0;
    for (const SiteRecord& site : sites) {
        // Inserting creates the row and fills column 0; SetItem can fill the other columns only
        // once the row exists.
        table->InsertItem(row, site.WebSite);
        table->SetItem(row, 1, site.UserId);
        table->SetItem(row, 2, site.UserPassword);
        table->SetItem(
            row, 3, site.AdditionalData == Markers::EmptyData ? wxString() : site.AdditionalData);
        ++row;
    }
    return table;
}
