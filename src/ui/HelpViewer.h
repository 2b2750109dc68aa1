#pragma once

#include <wx/html/helpctrl.h>

// The toolkit's help controller, whose viewer comes on screen laid out whole:
// the viewer lays out only the tab shown, and GTK, allocating the hidden
// tabs' lists at the size they were made with, too small for their scroll
// bars, warns at every first show.
class HelpViewerController : public wxHtmlHelpController {
public:
    explicit HelpViewerController(int style = wxHF_DEFAULT_STYLE, wxWindow* parent = nullptr)
        : wxHtmlHelpController(style, parent)
    {
    }

protected:
    wxHtmlHelpFrame* CreateHelpFrame(wxHtmlHelpData* data) override;
    wxHtmlHelpDialog* CreateHelpDialog(wxHtmlHelpData* data) override;
};

// Lays out window and every page of the notebooks in it, shown or not, at
// the size of the page shown.
void LayOutEveryPage(wxWindow* window);
