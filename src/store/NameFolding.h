#pragma once

#include <wx/string.h>

// Site names are one site when they are equal apart from letter case. The fold
// is our own fixed table, not the C library's: towlower and wxString::Lower
// follow LC_CTYPE, so "Été" and "ÉTÉ" met as one site under fr_FR.UTF-8 and as
// two under C. One character folds to one character, so a fold can be taken
// character by character while hashing.
//
// Covered: ASCII, Latin-1 Supplement, Latin Extended-A, basic Greek, Cyrillic
// (with its supplement), Latin Extended Additional and the full-width Latin
// letters. Everything else, and every character whose full fold would take
// more than one character (ß stays ß), is left as it is. The data file holds
// Windows-1252 only, whose letters all fall in the ranges covered.
wxUniChar FoldCharacter(wxUniChar c);
wxString FoldName(const wxString& name);
