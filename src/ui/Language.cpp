#include "Language.h"

#include "HelpBook.h"

#include <wx/log.h>
#include <wx/utils.h>

UserLanguage SetUpUserLanguage(const wxString& resourceFolder)
{
    UserLanguage language;
    language.Locale = std::make_unique<wxLocale>();
    {
        // A language whose C library locale is not generated still gets its
        // texts; the toolkit's warning about it would only puzzle the user.
        wxLogNull quiet;
        language.Locale->Init(wxLANGUAGE_DEFAULT, wxLOCALE_LOAD_DEFAULT);
    }
    language.LocaleName = language.Locale->GetCanonicalName();
    if (language.LocaleName.empty()) {
        // Without its C library locale the toolkit still translates by the
        // environment; name the language the same way.
        wxString lcAll, lcMessages, lang;
        wxGetEnv("LC_ALL", &lcAll);
        wxGetEnv("LC_MESSAGES", &lcMessages);
        wxGetEnv("LANG", &lang);
        language.LocaleName = LocaleNameFromEnvironment(lcAll, lcMessages, lang);
    }
    if (language.LocaleName.length() < 2) {
        language.LocaleName = "en_US";
    }
    language.Catalogue = TranslationNameFor(language.LocaleName);
    wxLocale::AddCatalogLookupPathPrefix(resourceFolder);
    language.CatalogueLoaded = language.Locale->AddCatalog(language.Catalogue) &&
                               language.Locale->IsLoaded(language.Catalogue);
    return language;
}

wxString LocaleNameFromEnvironment(const wxString& lcAll, const wxString& lcMessages,
                                   const wxString& lang)
{
    wxString name = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
    name = name.BeforeFirst('.').BeforeFirst('@');
    if (name == "C" || name == "POSIX") {
        return wxString();
    }
    return name;
}
