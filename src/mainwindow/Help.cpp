// The help book: found once at start-up, opened by "Help".
#include "Clavorium.h"

#include "HelpBook.h"
#include "HelpPages.h"
#include "HelpViewer.h"
#include "UiHelpers.h"

#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/textctrl.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

void Clavorium::SetUpHelp()
{
    Places.LanguageFolder = LanguageFolderFor(Places.ResourceFolder, Language.LocaleName);
    Places.HelpBookPath = ChooseHelpBook(Places.ResourceFolder, Language.LocaleName,
                                         [](const wxString& path) { return wxFileExists(path); });
    HelpController = std::make_unique<HelpViewerController>(wxHF_DEFAULT_STYLE, this);
    if (wxFileExists(Places.HelpBookPath)) {
        HelpController->AddBook(wxFileName(Places.HelpBookPath));
    }
    SetHelpBook(Places.HelpBookPath);
}

void Clavorium::OnHelp(wxCommandEvent& event)
{
    PauseShutdownCountdown();
    if (!HelpController) {
        SetUpHelp();  // a close that was called off has dropped it
    }
    if (wxFileExists(Places.HelpBookPath)) {
        // The viewer is its own window; the red box waits while it is shown.
        // F1 comes as a menu command and opens the page of this window.
        if (event.GetEventType() == wxEVT_MENU) {
            HelpController->Display(helppage::MainWindow);
        } else {
            HelpController->DisplayContents();
        }
        KeepHelpInFront();
    } else {
        wxString message = _("The help book * was not found.");
        message.Replace("*", Places.HelpBookPath, false);
        ShowMessage(this, message);
    }
    RestartShutdownCountdown();
}

void Clavorium::CloseHelp()
{
    WatchedHelpFrame = nullptr;
    HelpController.reset();
}

bool Clavorium::HelpShown() const
{
    const wxWindow* viewer = HelpController ? HelpController->GetFrame() : nullptr;
    return viewer != nullptr && viewer->IsShown();
}

void Clavorium::KeepHelpInFront()
{
    wxWindow* viewer = HelpController ? HelpController->GetFrame() : nullptr;
    if (viewer == nullptr) {
        return;
    }
#ifdef __WXGTK__
    // Else the main window, kept above all, hides part of it.
    GtkWindow* window = GTK_WINDOW(viewer->GetHandle());
    gtk_window_set_transient_for(window, GTK_WINDOW(GetHandle()));
    gtk_window_set_keep_above(window, TRUE);
#endif
    viewer->Raise();
    if (viewer == WatchedHelpFrame) {
        return;
    }
    WatchedHelpFrame = viewer;
    viewer->Bind(wxEVT_CHAR_HOOK, [viewer](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE) {
            viewer->Close();
            return;
        }
        event.Skip();
    });
    viewer->Bind(wxEVT_CLOSE_WINDOW, [this, viewer](wxCloseEvent& event) {
        event.Skip();
        if (WatchedHelpFrame == viewer) {
            WatchedHelpFrame = nullptr;
        }
        RestartShutdownCountdown();
    });
}
