#pragma once

#include <wx/cmndata.h>

class wxPrintout;
class wxWindow;

// The two dialogs of the print command. GTK draws its own page setup and
// print dialogs, out of reach of the toolkit's events, so tests give the main
// window other ones.
class PrintDialogs {
public:
    virtual ~PrintDialogs() = default;
    // Shows the page setup; false unless it was confirmed. setup holds the
    // confirmed paper, orientation and margins afterwards.
    virtual bool SetUpPage(wxWindow* parent, wxPageSetupDialogData& setup);
    // Shows the print dialog, then prints; false when nothing was printed.
    virtual bool Print(wxPrintout& printout, wxPrintDialogData& settings);
};
