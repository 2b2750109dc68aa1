// The help book: found once at start-up, opened by "Help".
#include "Clavorium.h"

#include "HelpBook.h"
#include "UiHelpers.h"

#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/textctrl.h>

void Clavorium::SetUpHelp()
{
    LanguageFolder = LanguageFolderFor(ResourceFolder, LocaleName);
    HelpBookPath = ChooseHelpBook(ResourceFolder, LocaleName,
                                  [](const wxString& path) { return wxFileExists(path); });
    HelpController = std::make_unique<wxHtmlHelpController>(wxHF_DEFAULT_STYLE, this);
    if (wxFileExists(HelpBookPath)) {
        HelpController->AddBook(wxFileName(HelpBookPath));
    }
}

void Clavorium::OnHelp(wxCommandEvent&)
{
    PauseShutdownCountdown();
    if (!HelpController) {
        SetUpHelp();  // a close that was called off has dropped it
    }
    if (wxFileExists(HelpBookPath)) {
        // The viewer is its own window; it does not hold the count-down.
        HelpController->DisplayContents();
    } else {
        wxString message = _("The help book * was not found.");
        message.Replace("*", HelpBookPath, false);
        ShowMessage(this, message);
    }
    RestartShutdownCountdown();
}

void Clavorium::CloseHelp()
{
    HelpController.reset();
}
