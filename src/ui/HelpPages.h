#pragma once

// The page of the help book that tells of each window, and F1 in a window
// opening it.
#include <wx/string.h>

#include <vector>

class wxWindow;

namespace helppage {
// Pages of the help book, with a section where the window is part of a page.
inline const char* const MainWindow = "using.html";
inline const char* const Prompt = "first-start.html";
inline const char* const WrongPassword = "first-start.html#wrong-password";
inline const char* const Website = "sites.html#website-form";
inline const char* const Generator = "sites.html#generator";
inline const char* const EarlierVersions = "sites.html#earlier-versions";
inline const char* const LoginIds = "login-ids.html";
inline const char* const Settings = "settings.html";
inline const char* const SyncFolder = "sync.html";
inline const char* const SyncReport = "sync.html#report";
inline const char* const CheckUp = "check-up.html";
inline const char* const ImportPreview = "importing.html#from-the-window";
inline const char* const RemovedSites = "several-computers.html#removed-sites";
inline const char* const ErasedNotice = "countdowns.html#green-box";
inline const char* const LetterPicker = "display.html#letter-picker";
inline const char* const NewVersion = "update.html";
inline const char* const MobileCopy = "portable.html";
inline const char* const Message = "keyboard.html";

// Every page above, for a test to find in both books.
std::vector<wxString> All();
}  // namespace helppage

// The book F1 opens its pages from; the main window sets it once found.
void SetHelpBook(const wxString& path);

// Names the page of the book that tells of window and its children (a
// dialog, or a part of one). F1 with the focus inside window opens it.
void SetHelpPage(wxWindow* window, const wxString& page);

// The page F1 opens with the focus on window: the page of window or of its
// nearest parent that names one; empty when none does.
wxString HelpPageOf(const wxWindow* window);

// Shows page of the help book in a viewer above parent, modal as parent is,
// and returns when the viewer is closed.
void ShowHelpPage(wxWindow* parent, const wxString& page);
