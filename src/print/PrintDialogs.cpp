/*
 * Shows the page setup, whose data is copied back only on OK, and prints after the toolkit's print
 * dialog, requested by the final true.
 */
#include "PrintDialogs.h"

#include <wx/print.h>
#include <wx/printdlg.h>

bool PrintDialogs::SetUpPage(wxWindow* parent, wxPageSetupDialogData& setup)
{
    wxPageSetupDialog dialog(parent, &setup);
    if (dialog.ShowModal() != wxID_OK) {
        return false;
    }
    setup = dialog.GetPageSetupDialogData();
    return true;
}

bool PrintDialogs::Print(wxPrintout& printout, wxPrintDialogData& settings)
{
    wxPrinter printer(&settings);
    return printer.Print(nullptr, &printout, true);
}
