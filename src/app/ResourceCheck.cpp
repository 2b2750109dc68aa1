/*
 * Repeats the start-up choice of resource folder, language and help book, prints what was chosen
 * and returns whether it would do. The same file-exists test serves both choices, and the book
 * must also open as an archive with a help project inside.
 */
#include "ResourceCheck.h"

#include "FolderLayout.h"
#include "HelpBook.h"
#include "Language.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>

namespace {

// A book is usable when it is an archive holding a help project file.
bool HoldsHelpProject(const wxString& bookPath)
{
    if (!wxFileExists(bookPath)) {
        return false;
    }
    // The path is made up, as only its form is looked at. The test keeps repeated calls from
    // adding a second handler.
    if (!wxFileSystem::HasHandlerForPath("x.zip#zip:x")) {
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
    }
    wxFileSystem files;
    const wxString url = wxFileSystem::FileNameToURL(wxFileName(bookPath)) + "#zip:";
    // FindFirst gives an empty text when no archive entry matches.
    return !files.FindFirst(url + "*.hhp").empty();
}

}  // namespace

bool CheckResources(const wxString& executablePath, std::ostream& out)
{
    const wxString programFolder = wxFileName(executablePath).GetPath();
    const wxString resources =
        ChooseResourceFolder(programFolder, InstalledResourceFolder(programFolder),
                             [](const wxString& path) { return wxFileExists(path); });

    const UserLanguage language = SetUpUserLanguage(resources);
    // The program's own texts are English, so an "en" catalogue passes even when it was not
    // loaded.
    const bool english = language.Catalogue.StartsWith("en");
    const bool loaded = language.CatalogueLoaded;

    const wxString book = ChooseHelpBook(resources, language.LocaleName,
                                         [](const wxString& path) { return wxFileExists(path); });
    const bool bookFound = HoldsHelpProject(book);

    out << "resources: " << resources.utf8_str() << '\n'
        << "locale: " << language.LocaleName.utf8_str() << '\n'
        << "catalogue: " << language.Catalogue.utf8_str()
        << (english  ? " (not needed)"
            : loaded ? " (loaded)"
                     : " (not found)")
        << '\n'
        << "Help: " << wxGetTranslation("Help").utf8_str() << '\n'
        << "help book: " << book.utf8_str() << (bookFound ? " (found)" : " (not found)") << '\n';
    return (english || loaded) && bookFound;
}
