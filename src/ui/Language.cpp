#include "Language.h"

#include "HelpBook.h"

#include <wx/log.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <clocale>

namespace {

const char* const kEnglish = "en_US";

}  // namespace

bool ProgramSpeaks(const wxString& localeName)
{
    return TranslationNameFor(localeName) == "fr_FR";
}

UserLanguage SetUpUserLanguage(const wxString& resourceFolder)
{
    UserLanguage language;
    language.Locale = std::make_unique<wxLocale>();
    {
        // A language whose C library locale is not generated still gets its
        // texts; the toolkit's warning about it would only puzzle the user.
        wxLogNull quiet;
        // The toolkit's own catalogue waits until the language is known to be
        // one the program speaks.
        language.Locale->Init(wxLANGUAGE_DEFAULT, wxLOCALE_DONT_LOAD_DEFAULT);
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
        language.LocaleName = kEnglish;
    }
    if (!ProgramSpeaks(language.LocaleName)) {
        // English throughout: the toolkit's catalogue for this language would
        // translate its buttons and every program text it happens to hold,
        // and GTK's own dialogs would speak the language too.
        language.Catalogue = kEnglish;
        std::setlocale(LC_MESSAGES, "C");
        return language;
    }
    language.Catalogue = TranslationNameFor(language.LocaleName);
    if (wxTranslations* translations = wxTranslations::Get()) {
        translations->AddStdCatalog();
    }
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
