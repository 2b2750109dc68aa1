#include "HelpPages.h"

#include "HelpViewer.h"
#include "UiHelpers.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpdlg.h>
#include <wx/intl.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <map>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace {

wxString& BookPath()
{
    static wxString path;
    return path;
}

std::map<const wxWindow*, wxString>& Pages()
{
    static std::map<const wxWindow*, wxString> pages;
    return pages;
}

#ifdef __WXGTK__
// Caught as GTK hands the key to the window, before the window's own key
// handling and wx's: so F1 also works in the toolkit's own choosers, which
// pass no key to wx.
gboolean OnWindowEvent(GtkWidget*, GdkEvent* event, gpointer data)
{
    if (event->type != GDK_KEY_PRESS) {
        return FALSE;
    }
    const guint modifiers = event->key.state & gtk_accelerator_get_default_mod_mask();
    if (event->key.keyval != GDK_KEY_F1 || modifiers != 0) {
        return FALSE;
    }
    auto* window = static_cast<wxWindow*>(data);
    wxWindow* focus = wxWindow::FindFocus();
    const bool inside = focus != nullptr && wxGetTopLevelParent(focus) == window;
    const wxString page = HelpPageOf(inside ? focus : window);
    if (page.empty()) {
        return FALSE;
    }
    // Out of GTK's key handling, and once however long the key is held.
    static bool queued = false;
    if (!queued) {
        queued = true;
        wxWeakRef<wxWindow> target(window);
        wxTheApp->CallAfter([target, page] {
            queued = false;
            if (target) {
                ShowHelpPage(target, page);
            }
        });
    }
    return TRUE;
}
#endif

}  // namespace

std::vector<wxString> helppage::All()
{
    return {MainWindow,   Prompt,       WrongPassword, Website,    Generator,  EarlierVersions,
            LoginIds,     Settings,     SyncFolder,    SyncReport, CheckUp,    ImportPreview,
            RemovedSites, ErasedNotice, LetterPicker,  NewVersion, MobileCopy, Message};
}

void SetHelpBook(const wxString& path)
{
    BookPath() = path;
}

void SetHelpPage(wxWindow* window, const wxString& page)
{
    if (Pages().count(window) == 0) {
#ifdef __WXGTK__
        if (window->IsTopLevel()) {
            g_signal_connect(window->GetHandle(), "event", G_CALLBACK(OnWindowEvent), window);
        }
#endif
        window->Bind(wxEVT_DESTROY, [window](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == window) {
                Pages().erase(window);
            }
            event.Skip();
        });
    }
    Pages()[window] = page;
}

wxString HelpPageOf(const wxWindow* window)
{
    for (; window != nullptr; window = window->GetParent()) {
        const auto found = Pages().find(window);
        if (found != Pages().end()) {
            return found->second;
        }
        if (window->IsTopLevel()) {
            break;
        }
    }
    return wxString();
}

void ShowHelpPage(wxWindow* parent, const wxString& page)
{
    if (!wxFileName::FileExists(BookPath())) {
        ShowMessage(parent, FillPlaceholders(_("The help book * was not found."), BookPath()));
        return;
    }
    // Modal, like the dialog it helps with: GTK gives a window beside a
    // modal one no keyboard and no mouse.
    HelpViewerController viewer(wxHF_DEFAULT_STYLE | wxHF_DIALOG | wxHF_MODAL, parent);
    viewer.AddBook(wxFileName(BookPath()));
    viewer.Display(page);
}
