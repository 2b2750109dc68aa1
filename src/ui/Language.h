#pragma once

#include <wx/intl.h>
#include <wx/string.h>

#include <memory>

// The language of the user's environment (LC_ALL, LC_MESSAGES, LANG) with the
// program's catalogue for it from resourceFolder.
struct UserLanguage {
    std::unique_ptr<wxLocale> Locale;
    wxString LocaleName;  // canonical, e.g. "fr_FR"; "en_US" when unknown
    wxString Catalogue;   // the catalogue's name: one for every French variant
    bool CatalogueLoaded = false;
};

// Languages other than those the program has a catalogue for get English
// throughout, the toolkit's texts included.
UserLanguage SetUpUserLanguage(const wxString& resourceFolder);

// Whether the program ships a catalogue for the locale ("ll_CC").
bool ProgramSpeaks(const wxString& localeName);

// The locale the environment asks for, as "ll_CC", from the first set of
// LC_ALL, LC_MESSAGES and LANG; empty for C, POSIX or nothing.
wxString LocaleNameFromEnvironment(const wxString& lcAll, const wxString& lcMessages,
                                   const wxString& lang);
