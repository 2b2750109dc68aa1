/*
 * Maps a locale name to a catalogue name, a language folder and a help book path. No file is
 * touched here: the caller's exists function decides which candidate is taken, in order of
 * preference.
 */
#include "HelpBook.h"

#include <wx/filename.h>

#include <vector>

namespace {

const char* const kEnglish = "en_US";

wxString EffectiveLocale(const wxString& localeName)
{
    // A name under two characters cannot give the two-letter folder, so it is replaced before any
    // path is built.
    return localeName.length() < 2 ? wxString(kEnglish) : localeName;
}

}  // namespace

wxString TranslationNameFor(const wxString& localeName)
{
    const wxString name = EffectiveLocale(localeName);
    return name.StartsWith("fr") ? wxString("fr_FR") : name;
}

wxString LanguageFolderFor(const wxString& resourceFolder, const wxString& localeName)
{
    wxFileName folder = wxFileName::DirName(resourceFolder);
    folder.AppendDir(EffectiveLocale(localeName).Left(2));
    return folder.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
}

wxString ChooseHelpBook(const wxString& resourceFolder, const wxString& localeName,
                        const std::function<bool(const wxString&)>& exists)
{
    const wxString locale = EffectiveLocale(localeName);
    const wxString languageFolder = LanguageFolderFor(resourceFolder, locale);
    auto book = [](const wxString& folder, const wxString& name) {
        return wxFileName(folder, name + ".htb").GetFullPath();
    };
    // For fr_CA the order is fr/fr_CA.htb, fr/fr_FR.htb, fr/en_US.htb, en/en_US.htb. For other
    // languages the second entry repeats the first, which only costs one more lookup.
    const std::vector<wxString> candidates = {
        book(languageFolder, locale),
        book(languageFolder, TranslationNameFor(locale)),
        book(languageFolder, kEnglish),
        book(LanguageFolderFor(resourceFolder, kEnglish), kEnglish),
    };
    for (const wxString& candidate : candidates) {
        if (exists(candidate)) {
            return candidate;
        }
    }
    return candidates.front();
}
