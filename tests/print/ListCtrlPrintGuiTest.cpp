/*
 * Prints a site table through ListCtrlPrint, once without a device context and once into a bitmap
 * whose pixels are then examined. CreateSiteTable fills a hidden list control in a frame, and the
 * printout reads its rows from that control. For a real page the device context, both resolutions
 * and the page sizes have to be set before OnPreparePrinting, and that comes before OnPrintPage.
 * The frame is destroyed last, and the event loop runs briefly because a frame is deleted only
 * when events are handled.
 */
#include "ListCtrlPrint.h"

#include "GuiHarness.h"

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/listctrl.h>

#include <gtest/gtest.h>

namespace {

TEST(ListCtrlPrint, APageWithoutAPrinterDeviceReportsAPrinterError)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner");
    wxListCtrl* table =
        CreateSiteTable(frame, {{"Shop", "", "ann", "pw", "2026-01-01T10:00:00", "EmptyData", 0},
                                {"Bank", "", "bob", "pw2", "2026-01-01T10:00:00", "Locker 12", 0}});
    EXPECT_FALSE(table->IsShown());
    // The fourth column stays blank for "EmptyData" and shows any other text as it is.
    EXPECT_EQ(table->GetItemText(0, 3), "");
    EXPECT_EQ(table->GetItemText(1, 3), "Locker 12");

    ListCtrlPrint printout(*table, "Title", wxLANGUAGE_ENGLISH_US, 510, 771,
                           wxPageSetupDialogData());
    gui::ModalScript script;
    // The answer is prepared before the page is printed, since the message box would otherwise
    // wait for a user.
    script.Answer(wxID_OK);
    EXPECT_FALSE(printout.OnPrintPage(1));
    EXPECT_EQ(script.MessageTexts(), (std::vector<wxString>{"Printer error"}));
    frame->Destroy();
    gui::Pump(20);
}

TEST(ListCtrlPrint, ALongNameStopsAtTheEdgeOfItsColumn)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner");
    // Three hundred wide letters need far more room than the 90 units the name column gets on a
    // page of 510.
    const wxString name(wxUniChar('W'), 300);
    wxListCtrl* table =
        CreateSiteTable(frame, {{name, "", "", "", "2026-01-01T10:00:00", "EmptyData", 0}});
    constexpr int PageWidth = 510;
    constexpr int PageHeight = 771;
    ListCtrlPrint printout(*table, "Title", wxLANGUAGE_ENGLISH_US, PageWidth, PageHeight,
                           wxPageSetupDialogData());
    // A paper of 600 x 900 dots at one dot per millimetre, drawn into a picture.
    wxBitmap paper(600, 900, 24);
    wxMemoryDC dc(paper);
    dc.SetBackground(*wxWHITE_BRUSH);
    printout.SetDC(&dc);
    printout.SetPPIScreen(96, 96);
    // 25 dots per inch come close to one dot per millimetre, as an inch has 25.4 mm.
    printout.SetPPIPrinter(25, 25);
    printout.SetPageSizePixels(600, 900);
    printout.SetPageSizeMM(600, 900);
    printout.SetPaperRectPixels(wxRect(0, 0, 600, 900));
    printout.OnPreparePrinting();
    ASSERT_TRUE(printout.PageFitsRows());
    ASSERT_TRUE(printout.OnPrintPage(1));

    // The row's band, inside its rules, from the name column and from the next one on.
    const FontHeights heights = MeasureFontHeights(dc);
    const int lineHeight = LayOutRows(PageHeight, heights.Title, heights.Body).LineHeight;
    // Two title lines, the headings and the gap lie above the first row. With a title height of 13
    // and lines of 9 this gives 26 + 9 + 5 + 3 = 43.
    const int rowTop = 2 * heights.Title + lineHeight + 5 + 3;
    const std::vector<int> starts =
        ColumnStarts(PrintedColumnWidths(PageWidth, TableColumnWidths()));
    const auto device = [&dc](int x, int y) {
        return wxPoint(dc.LogicalToDeviceX(x), dc.LogicalToDeviceY(y));
    };
    const wxPoint nameFrom = device(starts[0], rowTop + 1);
    const wxPoint nextFrom = device(starts[1], rowTop + 1);
    const wxPoint bandEnd = device(PageWidth - 1, rowTop + lineHeight - 1);
    // The positions above are converted while the bitmap is still selected. It has to be released
    // from the device context before its pixels are read.
    dc.SelectObject(wxNullBitmap);
    const wxImage image = paper.ConvertToImage();
    const auto darkIn = [&image](wxPoint from, wxPoint to) {
        int dark = 0;
        for (int y = from.y; y < to.y; ++y) {
            for (int x = from.x; x < to.x; ++x) {
                // The print is dark on white, so the red channel alone tells ink from paper.
                dark += image.GetRed(x, y) < 128 ? 1 : 0;
            }
        }
        return dark;
    };
    // Ink in the name column shows that the row was printed and the band is in the right place; on
    // a blank page the next check would pass for nothing.
    EXPECT_GT(darkIn(nameFrom, wxPoint(nextFrom.x, bandEnd.y)), 0) << "no name printed";
    EXPECT_EQ(darkIn(nextFrom, bandEnd), 0) << "the name runs into the next columns";
    frame->Destroy();
    gui::Pump(20);
}

}  // namespace
