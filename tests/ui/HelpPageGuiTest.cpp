// F1 in a window opens the help at the page of that window, in English and
// in French, and Escape takes the user back to the window.
#include "AppPassword.h"
#include "ClipboardErased.h"
#include "DialogCases.h"
#include "GuiHarness.h"
#include "HelpBook.h"
#include "HelpPages.h"
#include "ImportPreview.h"
#include "MessageDialogEx.h"
#include "PasswordCheckUp.h"
#include "RemovedSites.h"
#include "WebSite.h"

#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/html/helpdlg.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/stream.h>
#include <wx/txtstrm.h>

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using dialogs::Database;
using dialogs::Modal;
using dialogs::WindowCase;

// As the main window does when it is built.
void ReadBooks()
{
    // The handler is added on the first call only, since handlers are registered for the whole
    // process and both suites here call this.
    static const bool added = [] {
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        return true;
    }();
    ASSERT_TRUE(added);
}

// Takes the locale as an argument, so that the same search serves the English and the French book.
wxString BuiltBook(const wxString& locale)
{
    return ChooseHelpBook(wxFileName(CLAVORIUM_PROGRAM).GetPath(), locale,
                          [](const wxString& path) { return wxFileExists(path); });
}

// Windows that the shared lists do not supply for these tests. Each entry shows its dialog and
// hands it to inspect while it is open.
const WindowCase kOwnWindows[] = {
    {"RemovedSites",
     [](const auto& inspect) {
         RemovedSites dialog(nullptr, Database());
         Modal(dialog, inspect);
     }},
    {"WrongPassword",
     [](const auto& inspect) {
         PasswordErrorDTX dtx;
         dtx.ErrorText = "wrong";
         PasswordError dialog(nullptr);
         dialog.SetDTX(dtx);
         Modal(dialog, inspect);
     }},
    {"ImportPreview",
     [](const auto& inspect) {
         ImportPreviewDTX dtx;
         dtx.Counts = "1 site will be added.";
         ImportPreview dialog(nullptr);
         dialog.SetDTX(dtx);
         Modal(dialog, inspect);
     }},
    {"Message",
     [](const auto& inspect) {
         wxMessageDialogEx dialog("Remove Shop?", "Message", wxYES_NO);
         Modal(dialog, inspect);
     }},
    {"MobileCopy",
     [](const auto& inspect) {
         wxDirDialog dialog(nullptr, "Choose", wxEmptyString);
         // A stock directory dialog knows nothing of this program's help, so its page is attached
         // by hand before it is shown.
         SetHelpPage(&dialog, helppage::MobileCopy);
         Modal(dialog, inspect);
     }},
};

// Ties a window, and where needed one control in it, to the page F1 must open. Page may carry a
// section after a hash sign.
struct PageCase {
    const char* Name;
    const char* Window;  // a name of DialogCases or of the table above
    int Focus;           // the control F1 is pressed in; wxID_ANY for where the focus starts
    const char* Page;
};

// The Website window appears twice: F1 from its starting focus opens the form's page, while F1 in
// the generate button opens the generator's.
const PageCase kPages[] = {
    {"Website", "Website", wxID_ANY, helppage::Website},
    {"Generator", "Website", ID_WEBSITE_GENERATE, helppage::Generator},
    {"Settings", "Settings", wxID_ANY, helppage::Settings},
    {"LoginIds", "LoginIds", wxID_ANY, helppage::LoginIds},
    {"SyncFolder", "SyncFolder", wxID_ANY, helppage::SyncFolder},
    {"SyncReport", "SyncReport", wxID_ANY, helppage::SyncReport},
    {"RemovedSites", "RemovedSites", wxID_ANY, helppage::RemovedSites},
    {"ErasedNotice", "ErasedNotice", wxID_ANY, helppage::ErasedNotice},
    {"CheckUp", "CheckUp", wxID_ANY, helppage::CheckUp},
    {"Prompt", "PasswordPrompt", wxID_ANY, helppage::Prompt},
    {"WrongPassword", "WrongPassword", wxID_ANY, helppage::WrongPassword},
    {"ImportPreview", "ImportPreview", wxID_ANY, helppage::ImportPreview},
    {"Message", "Message", wxID_ANY, helppage::Message},
    {"MobileCopy", "MobileCopy", wxID_ANY, helppage::MobileCopy},
};

// The three lists are joined once, on the first call, and the first entry with the name wins. An
// unknown name is recorded as a failure, and the first window is returned so that the reference
// stays valid.
const WindowCase& Window(const char* name)
{
    static const std::vector<WindowCase> windows = [] {
        std::vector<WindowCase> all = dialogs::Common();
        const std::vector<WindowCase> occasional = dialogs::Occasional();
        all.insert(all.end(), occasional.begin(), occasional.end());
        all.insert(all.end(), std::begin(kOwnWindows), std::end(kOwnWindows));
        return all;
    }();
    for (const WindowCase& window : windows) {
        if (std::string(window.Name) == name) {
            return window;
        }
    }
    ADD_FAILURE() << "no window " << name;
    return windows.front();
}

// What F1 showed: the page and section open in the viewer.
struct Shown {
    // The defaults all mean failure. If the viewer never comes or is of another type, Opened stays
    // false and the test stops there.
    bool Opened = false;
    wxString Page;
    wxString Anchor;
    bool AboveTheWindow = false;
    bool ClosedByEscape = false;
    bool WindowStillOpen = false;
};

// Presses F1 in an open window, reads what the viewer shows, closes it with Escape and reports the
// result. The window must be a dialog, as its modal state is read at the end.
Shown PressF1(wxWindow* window, int focus)
{
    Shown shown;
    wxWindow* control = focus == wxID_ANY ? nullptr : wxWindow::FindWindowById(focus, window);
    if (focus != wxID_ANY) {
        EXPECT_NE(control, nullptr);
    }
    // The window takes the keyboard first; only then can focus be given to one of its controls and
    // checked.
    gui::GiveKeyboard(window);
    if (control != nullptr) {
        control->SetFocus();
        EXPECT_TRUE(gui::FocusOn(control));
    }
    // The script must be waiting before F1 is pressed, because the viewer is modal and has to be
    // handled while it is open.
    gui::ModalScript help;
    help.Then([&](wxDialog* viewer) {
        auto* book = dynamic_cast<wxHtmlHelpDialog*>(viewer);
        ASSERT_NE(book, nullptr);
        ASSERT_TRUE(gui::WaitUntil([&] { return viewer->IsShownOnScreen(); }));
        shown.Opened = true;
        wxHtmlWindow* page = book->GetHelpWindow()->GetHtmlWindow();
        // Cuts the archive part and any folder from the address: one ending in
        // book.htb#zip:help/a.html becomes a.html, the form the table uses.
        shown.Page = wxFileName(page->GetOpenedPage().AfterLast(':')).GetFullName();
        shown.Anchor = page->GetOpenedAnchor();
        // GTK keeps a transient window above its parent, so the viewer's parent must be the very
        // window F1 was pressed in.
        shown.AboveTheWindow = gtk_window_get_transient_for(GTK_WINDOW(viewer->GetHandle())) ==
                               GTK_WINDOW(window->GetHandle());
        gui::GiveKeyboard(viewer);
        gui::Press(viewer, GDK_KEY_Escape);
        shown.ClosedByEscape = gui::WaitUntil([&] { return !viewer->IsModal(); }, 2000);
        // If Escape did not work within 2000 ms, the viewer is closed here so that the test fails
        // instead of hanging. ClosedByEscape keeps the false result.
        if (viewer->IsModal()) {
            viewer->EndModal(wxID_CANCEL);
        }
    });
    // The key goes to the control when one was named, otherwise to the window itself.
    gui::Press(control != nullptr ? control : window, GDK_KEY_F1);
    EXPECT_TRUE(gui::WaitUntil([&] { return help.Done(); }));
    // Escape must end only the viewer; the window below has to be both visible and still modal.
    shown.WindowStillOpen = window->IsShown() && static_cast<wxDialog*>(window)->IsModal();
    return shown;
}

class HelpAtTheWindowsPage : public ::testing::TestWithParam<PageCase> {
protected:
    void SetUp() override
    {
        // The handler comes first, because the book is an archive that cannot be read without it.
        ReadBooks();
        SetHelpBook(BuiltBook("en_US"));
    }
};

TEST_P(HelpAtTheWindowsPage, F1OpensItAndEscapeComesBack)
{
    const PageCase& param = GetParam();
    Shown shown;
    // The result is copied out of the callback, so it can still be checked after the window has
    // closed.
    Window(param.Window).Open([&](wxWindow* window) { shown = PressF1(window, param.Focus); });
    ASSERT_TRUE(shown.Opened);
    const wxString expected(param.Page);
    EXPECT_EQ(shown.Page, expected.BeforeFirst('#'));
    // For a.html#b the page must be a.html and the anchor b. For a page without a section the
    // anchor must be empty, so a leftover one fails.
    EXPECT_EQ(shown.Anchor, expected.Contains("#") ? expected.AfterFirst('#') : wxString());
    EXPECT_TRUE(shown.AboveTheWindow);
    EXPECT_TRUE(shown.ClosedByEscape);
    EXPECT_TRUE(shown.WindowStillOpen);
}

INSTANTIATE_TEST_SUITE_P(Windows, HelpAtTheWindowsPage, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.Name); });

// Every page a window names, and its section, is in both books.
class EveryHelpPage : public ::testing::TestWithParam<const char*> {};

// Reads the pages straight from the archive, with no window open, so a missing page or section is
// found even if no F1 case uses it.
TEST_P(EveryHelpPage, IsInTheBookWithItsSections)
{
    ReadBooks();
    const wxString book = BuiltBook(GetParam());
    // Makes sure that the book chosen is the one for this locale. Otherwise the French case could
    // pass on the English pages.
    ASSERT_TRUE(book.EndsWith(wxString(GetParam()) + ".htb")) << book;
    for (const wxString& page : helppage::All()) {
        wxFileSystem files;
        // The address names the archive, then the file inside it. The section is cut off here
        // because it is not part of the file's name.
        const wxString url =
            wxFileSystem::FileNameToURL(wxFileName(book)) + "#zip:" + page.BeforeFirst('#');
        std::unique_ptr<wxFSFile> file(files.OpenFile(url));
        // OpenFile gives null when the archive lacks the page, and the stream below needs a file.
        ASSERT_TRUE(file) << url;
        wxString text;
        // The pages are read as UTF-8, whatever the locale of the test run, so accented French
        // text is decoded correctly.
        wxTextInputStream lines(*file->GetStream(), " \t", wxConvUTF8);
        while (!file->GetStream()->Eof()) {
            text += lines.ReadLine() + "\n";
        }
        if (page.Contains("#")) {
            // The search is for the exact text of a named anchor with double quotes. A section
            // marked in another way, such as by an id, would not be found.
            EXPECT_TRUE(text.Contains("<a name=\"" + page.AfterFirst('#') + "\">"))
                << url << " " << page;
        }
    }
}

// The parameter is both the locale asked for and the expected start of the book's file name, as in
// fr_FR.htb.
INSTANTIATE_TEST_SUITE_P(Books, EveryHelpPage, ::testing::Values("en_US", "fr_FR"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
