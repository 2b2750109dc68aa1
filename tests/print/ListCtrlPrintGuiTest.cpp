#include "ListCtrlPrint.h"

#include "GuiHarness.h"

#include <wx/frame.h>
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
    EXPECT_EQ(table->GetItemText(0, 3), "");
    EXPECT_EQ(table->GetItemText(1, 3), "Locker 12");

    ListCtrlPrint printout(*table, "Title", wxLANGUAGE_ENGLISH_US, 510, 771,
                           wxPageSetupDialogData());
    gui::ModalScript script;
    script.Answer(wxID_OK);
    EXPECT_FALSE(printout.OnPrintPage(1));
    EXPECT_EQ(script.MessageTexts(), (std::vector<wxString>{"Printer error"}));
    frame->Destroy();
    gui::Pump(20);
}

}  // namespace
