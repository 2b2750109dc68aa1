// Built only by the widget-free libraries' tests, with one library's flags:
// where the library is truly widget-free, this does not compile.
#include <wx/button.h>

wxButton* MakeButton(wxWindow* parent)
{
    return new wxButton(parent, wxID_OK);
}
