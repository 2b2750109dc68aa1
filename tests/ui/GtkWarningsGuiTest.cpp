// The windows come on screen without GTK's warnings about sizes: each one
// is a layout that gave a widget less room than it needs.
#include "AppPassword.h"
#include "DialogCases.h"
#include "GuiHarness.h"
#include "HelpBook.h"
#include "HelpPages.h"
#include "HelpViewer.h"

#include <wx/filename.h>
#include <wx/fs_arc.h>
#include <wx/html/helpfrm.h>

#include <glib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// GTK logs through GLib's structured log; its writer can be set once per
// process, so it is set once and records only while a test asks.
class GtkWarnings {
public:
    // Recording starts here and lasts as long as the object, so it must be created before the
    // window under test.
    GtkWarnings()
    {
        static const bool installed = [] {
            g_log_set_writer_func(Write, nullptr, nullptr);
            return true;
        }();
        EXPECT_TRUE(installed);
        // The list outlives each object, so messages left by an earlier test are removed before
        // recording begins.
        Seen().clear();
        Recording() = true;
    }
    // Only the recording stops. The writer stays installed and keeps passing messages on.
    ~GtkWarnings() { Recording() = false; }

    // Static, because the writer is a plain function without an object and has to reach the same
    // list as the test.
    static std::vector<std::string>& Seen()
    {
        static std::vector<std::string> seen;
        return seen;
    }

private:
    static bool& Recording()
    {
        static bool recording = false;
        return recording;
    }

    static GLogWriterOutput Write(GLogLevelFlags level, const GLogField* fields, gsize count,
                                  gpointer data)
    {
        // The level is a set of bits, so it is masked rather than compared. Info and debug
        // messages are not recorded.
        if (Recording() && (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) != 0) {
            std::string domain;
            std::string message;
            // Domain and message are separate fields, so the whole array is searched before the
            // domain is judged. Other values may not be text and are left unread.
            for (gsize i = 0; i < count; ++i) {
                const auto* value = static_cast<const char*>(fields[i].value);
                if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0) {
                    domain = value;
                } else if (std::strcmp(fields[i].key, "MESSAGE") == 0) {
                    message = value;
                }
            }
            // Warnings from other domains, such as GLib itself, do not count against the layout.
            if (domain == "Gtk") {
                Seen().push_back(message);
            }
        }
        // Each message still goes to GLib's default writer, recorded or not, so the test log stays
        // complete.
        return g_log_writer_default(level, fields, count, data);
    }
};

// The archive handler is registered once per process, on the first call; it lets wxWidgets open
// pages inside the zipped book. The book is looked for from the folder of the built program.
wxString BuiltBook()
{
    static const bool handler = [] {
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        return true;
    }();
    EXPECT_TRUE(handler);
    return ChooseHelpBook(wxFileName(CLAVORIUM_PROGRAM).GetPath(), "en_US",
                          [](const wxString& path) { return wxFileExists(path); });
}

// Run shows a window and closes it again before it returns, so its warnings fall within the
// recording.
struct WarningCase {
    const char* Name;
    std::function<void()> Run;
};

const WarningCase kCases[] = {
    {"HelpViewer",
     [] {
         HelpViewerController help(wxHF_DEFAULT_STYLE, nullptr);
         // A failed ASSERT leaves only this lambda. The test body goes on and still checks the
         // recorded warnings.
         ASSERT_TRUE(help.AddBook(wxFileName(BuiltBook())));
         help.DisplayContents();
         wxWindow* viewer = help.GetFrame();
         ASSERT_NE(viewer, nullptr);
         EXPECT_TRUE(gui::WaitUntil([&] { return viewer->IsShownOnScreen(); }));
         // Layout and drawing go on after the window is shown, and that is when size warnings
         // come.
         gui::Pump(200);
         viewer->Close();
         // The close is handled while the controller still exists, as it is destroyed when the
         // lambda ends.
         gui::Pump(50);
     }},
    {"HelpPageAboveADialog",
     [] {
         // The book has to be set before ShowHelpPage is called on the window below.
         SetHelpBook(BuiltBook());
         // The dialog is picked by its position in the common list, so a change of order there
         // changes which window this case uses.
         dialogs::Common()[1].Open([](wxWindow* window) {
             gui::ModalScript help;
             help.Then([](wxDialog* viewer) {
                 EXPECT_TRUE(gui::WaitUntil([&] { return viewer->IsShownOnScreen(); }));
                 gui::Pump(200);
                 if (viewer->IsModal()) {  // the dialog's own script may have ended it
                     viewer->EndModal(wxID_CANCEL);
                 }
             });
             ShowHelpPage(window, helppage::Settings);
             EXPECT_TRUE(help.Done());
         });
     }},
    {"PromptChangingThePassword",
     [] {
         // GTK's allocation at the old size comes only some of the time.
         for (int i = 0; i < 10; ++i) {
             // Each round builds a new prompt, so the size change is met ten times from a fresh
             // layout.
             AppPasswordDTX dtx;
             dtx.Database = &dialogs::Database();
             dtx.Mode = AppPasswordDTX::StartupMode;
             dtx.StoredPassword = "pw";
             AppPassword dialog(nullptr);
             dialog.SetDTX(dtx);
             dialogs::Modal(dialog, [](wxWindow* prompt) {
                 gui::Click(gui::Find<wxWindow>(prompt, AppPassword::ID_CHANGE_PASSWORD));
                 gui::Pump(100);
                 gui::Click(gui::Find<wxWindow>(prompt, AppPassword::ID_SHOW_CHARACTERS));
                 gui::Pump(100);
             });
         }
     }},
};

class NoGtkWarning : public ::testing::TestWithParam<WarningCase> {};

TEST_P(NoGtkWarning, WhileTheWindowIsShown)
{
    // Declared before Run so that warnings from the window's creation are caught too.
    GtkWarnings warnings;
    GetParam().Run();
    EXPECT_TRUE(GtkWarnings::Seen().empty()) << ::testing::PrintToString(GtkWarnings::Seen());
}

INSTANTIATE_TEST_SUITE_P(Windows, NoGtkWarning, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
