#include "Browser.h"

#include "UiHelpers.h"

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/process.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace {

// xdg-open ends at once with the answer whether a browser took the address;
// the window does not wait for it.
class BrowserStart : public wxProcess {
public:
    explicit BrowserStart(wxWindow* parent) : Parent(parent) {}

    void OnTerminate(int, int status) override
    {
        if (status != 0) {
            wxTheApp->CallAfter(
                [parent = Parent] { ShowMessage(parent.get(), NoBrowserMessage()); });
        }
        delete this;
    }

private:
    wxWeakRef<wxWindow> Parent;
};

}  // namespace

wxString NoBrowserMessage()
{
    return _(
        "No web browser could open this address. Copy it into your browser by hand, or choose "
        "a default web browser in the settings of your system.");
}

void OpenInBrowser(wxWindow* parent, const wxString& address)
{
    if (address.empty()) {
        return;
    }
    wxString path;
    wxString opener;
    if (wxGetEnv("PATH", &path) && wxFindFileInPath(&opener, path, "xdg-open")) {
        // The address goes as one argument, never through a shell.
        const wchar_t* argv[] = {opener.wc_str(), address.wc_str(), nullptr};
        auto* start = new BrowserStart(parent);
        wxLogNull quiet;
        if (wxExecute(argv, wxEXEC_ASYNC, start) != 0) {
            return;
        }
        delete start;
    } else {
        wxLogNull quiet;  // its own message names neither the cause nor a way out
        if (wxLaunchDefaultBrowser(address)) {
            return;
        }
    }
    ShowMessage(parent, NoBrowserMessage());
}
