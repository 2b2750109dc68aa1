#include "ResourceCheck.h"

#include "FolderLayout.h"
#include "HelpBook.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/intl.h>

#include <memory>

namespace {

// A book is usable when it is an archive holding a help project file.
bool HoldsHelpProject(const wxString& bookPath)
{
    if (!wxFileExists(bookPath)) {
        return false;
    }
    if (!wxFileSystem::HasHandlerForPath("x.zip#zip:x")) {
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
    }
    wxFileSystem files;
    const wxString url = wxFileSystem::FileNameToURL(wxFileName(bookPath)) + "#zip:";
    return !files.FindFirst(url + "*.hhp").empty();
}

}  // namespace

bool CheckResources(const wxString& executablePath, std::ostream& out)
{
    const wxString programFolder = wxFileName(executablePath).GetPath();
    const wxString resources =
        ChooseResourceFolder(programFolder, InstalledResourceFolder(programFolder),
                             [](const wxString& path) { return wxFileExists(path); });

    wxLocale locale;
    locale.Init(wxLANGUAGE_DEFAULT, wxLOCALE_LOAD_DEFAULT);
    const wxString localeName = locale.GetCanonicalName();
    wxLocale::AddCatalogLookupPathPrefix(resources);
    const wxString catalogue = TranslationNameFor(localeName);
    const bool english = catalogue.StartsWith("en");
    const bool loaded = locale.AddCatalog(catalogue) && (english || locale.IsLoaded(catalogue));

    const wxString book = ChooseHelpBook(resources, localeName,
                                         [](const wxString& path) { return wxFileExists(path); });
    const bool bookFound = HoldsHelpProject(book);

    out << "resources: " << resources.utf8_str() << '\n'
        << "locale: " << localeName.utf8_str() << '\n'
        << "catalogue: " << catalogue.utf8_str()
        << (english ? " (not needed)" : loaded ? " (loaded)" : " (not found)") << '\n'
        << "Help: " << wxGetTranslation("Help").utf8_str() << '\n'
        << "help book: " << book.utf8_str() << (bookFound ? " (found)" : " (not found)")
        << '\n';
    return (english || loaded) && bookFound;
}
