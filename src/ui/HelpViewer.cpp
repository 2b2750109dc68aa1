/*
 * Creates wx's help window, as frame or dialog, and at once gives the notebook pages inside it,
 * hidden ones included, the size of the shown page.
 */
#include "HelpViewer.h"

#include <wx/html/helpdlg.h>
#include <wx/html/helpfrm.h>
#include <wx/notebook.h>

namespace {

void LayOutPages(wxWindow* window)
{
    if (auto* book = dynamic_cast<wxNotebook*>(window);
        book != nullptr && book->GetPageCount() > 0) {
        const int shown = book->GetSelection();
        const wxRect area = book->GetPage(shown == wxNOT_FOUND ? 0 : shown)->GetRect();
        for (std::size_t i = 0; i < book->GetPageCount(); ++i) {
            wxWindow* page = book->GetPage(i);
            page->SetSize(area);
            page->Layout();
        }
    }
    // Goes down after the pages have their size, so nested books start from it; top-level children
    // are separate windows and are skipped.
    for (wxWindow* child : window->GetChildren()) {
        if (!child->IsTopLevel()) {
            LayOutPages(child);
        }
    }
}

}  // namespace

void LayOutEveryPage(wxWindow* window)
{
    // Must come first: LayOutPages copies the shown page's area, which this brings up to date.
    window->Layout();
    LayOutPages(window);
}

wxHtmlHelpFrame* HelpViewerController::CreateHelpFrame(wxHtmlHelpData* data)
{
    wxHtmlHelpFrame* frame = wxHtmlHelpController::CreateHelpFrame(data);
    LayOutEveryPage(frame);
    return frame;
}

wxHtmlHelpDialog* HelpViewerController::CreateHelpDialog(wxHtmlHelpData* data)
{
    wxHtmlHelpDialog* dialog = wxHtmlHelpController::CreateHelpDialog(data);
    LayOutEveryPage(dialog);
    return dialog;
}
