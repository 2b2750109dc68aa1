#pragma once

#include <wx/string.h>

#include <functional>

// The language folder below the resource folder: its two-letter sub-folder,
// with a trailing separator (fr_FR gives <resources>/fr/).
wxString LanguageFolderFor(const wxString& resourceFolder, const wxString& localeName);

// The help book to open: the book named after the locale in its language
// folder; for a French variant the French book; else the English book, first
// in the same folder, then in the English folder. When none exists, the path
// of the book in the user's language, so it can be named to the user.
wxString ChooseHelpBook(const wxString& resourceFolder, const wxString& localeName,
                        const std::function<bool(const wxString&)>& exists);

// The catalogue or book name for a locale: every French variant reads the
// one French catalogue; an unknown locale reads the English texts.
wxString TranslationNameFor(const wxString& localeName);
