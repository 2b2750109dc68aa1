// The site list printout.
#include "Clavorium.h"

#include "ListCtrlPrint.h"
#include "PageLayout.h"
#include "PrintDialogs.h"
#include "UiHelpers.h"

#include <wx/listctrl.h>
#include <wx/paper.h>

#include <memory>

namespace {

// The table is a child window, destroyed with the command.
struct DestroyWindow {
    void operator()(wxWindow* window) const { window->Destroy(); }
};

PageMargins MarginsOf(const wxPageSetupDialogData& setup)
{
    PageMargins margins;
    margins.Left = setup.GetMarginTopLeft().x;
    margins.Top = setup.GetMarginTopLeft().y;
    margins.Right = setup.GetMarginBottomRight().x;
    margins.Bottom = setup.GetMarginBottomRight().y;
    return margins;
}

// The paper's size in millimetres. A named paper is looked up by its id, since
// the GTK page setup may hand back the id alone; a custom one has its size.
wxSize PaperSizeMm(const wxPageSetupDialogData& setup)
{
    const wxPaperSize id = setup.GetPrintData().GetPaperId();
    if (id != wxPAPER_NONE) {
        if (const wxPrintPaperType* paper = wxThePrintPaperDatabase->FindPaperType(id)) {
            return paper->GetSize() / 10;  // tenths of a millimetre
        }
    }
    return setup.GetPaperSize();
}

}  // namespace

void Clavorium::UsePrintDialogs(std::unique_ptr<PrintDialogs> dialogs)
{
    PrintUi = std::move(dialogs);
}

void Clavorium::OnPrint(wxCommandEvent&)
{
    // GTK's print dialog and print job run their own event loops, where a
    // closing count-down would destroy the window the printout reads.
    ShutdownTimer.Stop();
    PrintSiteList();
    RestartShutdownCountdown();
}

void Clavorium::PrintSiteList()
{
    if (!PrintUi) {
        PrintUi = std::make_unique<PrintDialogs>();
    }
    wxPrintData settings;
    settings.SetPaperId(static_cast<wxPaperSize>(Run.Settings().PrinterPaperId));
    wxPageSetupDialogData setup(settings);
    setup.SetMarginTopLeft(wxPoint(20, 20));
    setup.SetMarginBottomRight(wxPoint(20, 20));
    if (!PrintUi->SetUpPage(this, setup)) {
        return;
    }
    settings = setup.GetPrintData();

    const wxSize paper = PaperSizeMm(setup);
    const LogicalPage page = LogicalPageSize(
        paper.x, paper.y, settings.GetOrientation() == wxLANDSCAPE, MarginsOf(setup));
    const FontHeights estimate = EstimateFontHeights();
    if (page.Empty() || !LayOutRows(page.Height, estimate.Title, estimate.Body).Fits()) {
        ShowMessage(this, _("The page is too small to print the list."));
        return;
    }

    const long chosenPaper = static_cast<long>(settings.GetPaperId());
    if (chosenPaper != Run.Settings().PrinterPaperId) {
        try {
            Run.Database().SetParameter(WorkingDatabase::Parameter::PrinterPaperId,
                                        wxString::Format("%ld", chosenPaper));
            Run.Settings().PrinterPaperId = chosenPaper;
        } catch (const wxSQLite3Exception&) {
            ReportUpdateFailure();  // the chosen paper is still used for this printout
        }
    }

    const std::unique_ptr<wxListCtrl, DestroyWindow> table(
        CreateSiteTable(this, Run.Database().SitesForPrinting()));
    ListCtrlPrint printout(*table, _("Internet websites Id information"),
                           Language.Locale->GetLanguage(), page.Width, page.Height, setup);
    wxPrintDialogData printSettings(settings);
    PrintUi->Print(printout, printSettings);
    if (printout.Measured() && !printout.PageFitsRows()) {
        ShowMessage(this, _("The page is too small to print the list."));
    }
}
