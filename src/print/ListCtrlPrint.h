#pragma once

#include "PageLayout.h"
#include "Records.h"

#include <wx/cmndata.h>
#include <wx/prntbase.h>

class wxListCtrl;
class wxWindow;

// The printout of the site list: a ruled table under a title, with the page
// number and the date, on as many pages as the rows need.
class ListCtrlPrint : public wxPrintout {
public:
    // The row height and the page count come from the fonts as the print job's
    // own device measures them, once printing starts.
    ListCtrlPrint(const wxListCtrl& table, const wxString& title, int languageCode, int pageWidth,
                  int pageHeight, const wxPageSetupDialogData& pageSetup);
    ~ListCtrlPrint() override;

    void OnPreparePrinting() override;
    void OnBeginPrinting() override;
    bool HasPage(int page) override;
    bool OnPrintPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;

    // False when the job's device leaves fewer than one row per page; then
    // nothing is printed.
    bool PageFitsRows() const { return RowsPerPage >= 1; }
    int GetPageCount() const { return PageCount; }
    int GetRowsPerPage() const { return RowsPerPage; }
    // True once the job's device was measured.
    bool Measured() const { return LineHeight > 0; }

private:
    void FitPage();
    wxFont TitleFont() const;
    wxFont BodyFont() const;

    const wxListCtrl& Table;
    wxString Title;
    int LanguageCode;
    int PageCount = 1;
    int RowCount = 0;
    int RowsPerPage = 0;
    int LineHeight = 0;
    int TitleFontSize = 10;
    int BodyFontSize = 6;
    int PageWidth;
    int PageHeight;
    wxPageSetupDialogData PageSetup;
};

// Measures the height of "Calibrate" in the title and body fonts on dc.
struct FontHeights {
    int Title = 0;
    int Body = 0;
};
FontHeights MeasureFontHeights(wxDC& dc);

// The same heights in logical units (3 per millimetre) on a memory device, to
// refuse a page too small for the list before anything is changed.
FontHeights EstimateFontHeights();

// The hidden report list the printout reads: one row per site, in the order
// given, the additional data left empty where it is the empty-data marker.
wxListCtrl* CreateSiteTable(wxWindow* parent, const std::vector<SiteRecord>& sites);
