#include "MainWindowFixture.h"

#include <wx/html/helpctrl.h>
#include <wx/html/helpdlg.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>

#include <gtk/gtk.h>

namespace {

using gui::Find;

class HelpTest : public MainWindowTest {
protected:
    // Starts the program as built (its books beside it) or from elsewhere;
    // the count-downs' seconds pass by hand.
    Clavorium* StartFrom(const wxString& executable)
    {
        WriteDataFile(Snapshot("pw", 3));
        gui::ModalScript script;
        script.Then(EnterPassword("pw"));
        TicksByHand();
        StartOptions options{executable};
        options.Clock = Clock;
        auto* frame = new Clavorium("Clavorium", wxSize(600, 500), options);
        Started.push_back(frame);
        EXPECT_TRUE(gui::WaitUntil([&] { return frame->StartupFinished(); }, 8000));
        return frame;
    }

    // Gives null both when there is no controller yet and when the controller has no viewer frame,
    // so a test can use it to prove that nothing was opened.
    static wxHtmlHelpFrame* Viewer(Clavorium* frame)
    {
        wxHtmlHelpController* help = frame->GetHelpController();
        return help ? dynamic_cast<wxHtmlHelpFrame*>(help->GetFrame()) : nullptr;
    }

    static wxString OpenedPage(wxHtmlHelpFrame* viewer)
    {
        return viewer->GetHelpWindow()->GetHtmlWindow()->GetOpenedPage();
    }
};

TEST_F(HelpTest, HelpOpensTheBookAndGivesTheFullShutdownTimeAgain)
{
    Clavorium* frame = StartFrom(CLAVORIUM_PROGRAM);
    ASSERT_TRUE(frame->StartupFinished());
    EXPECT_TRUE(frame->GetHelpBookPath().EndsWith("/en/en_US.htb"));
    PassSeconds(1);
    ASSERT_EQ(frame->GetShutdownCountdown(), 119);

    gui::ModalScript script;  // no message box expected
    gui::Click(Find<wxWindow>(frame, ID_HELP));
    EXPECT_EQ(frame->GetShutdownCountdown(), 120);
    EXPECT_EQ(Find<wxTextCtrl>(frame, ID_SHUTDOWN_COUNT)->GetValue(), "120");
    wxHtmlHelpFrame* viewer = Viewer(frame);
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->IsShown());
    // The button opens the book at its start.
    EXPECT_TRUE(OpenedPage(viewer).EndsWith(":index.html")) << OpenedPage(viewer);
    EXPECT_TRUE(script.Messages().empty());
    const wxHtmlBookRecArray& books = frame->GetHelpController()->GetHelpData()->GetBookRecArray();
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books[0].GetTitle(), "Clavorium Help");
    // Every page the contents name is in the book.
    const wxHtmlHelpDataItems& contents =
        frame->GetHelpController()->GetHelpData()->GetContentsArray();
    EXPECT_GT(contents.size(), 10u);
    wxFileSystem files;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        const wxString page = contents[i].GetFullPath();
        std::unique_ptr<wxFSFile> file(files.OpenFile(page));
        EXPECT_TRUE(file) << page;
    }

    // The open viewer does not keep the program from closing itself.
    frame->Close();
    EXPECT_TRUE(WaitClosed(frame));
    gui::Pump(100);
    for (wxWindow* window : wxTopLevelWindows) {
        EXPECT_EQ(dynamic_cast<wxHtmlHelpFrame*>(window), nullptr);
    }
}

TEST_F(HelpTest, AMissingBookIsNamedInsteadOfAnEmptyViewer)
{
    // The path lies in the temporary folder, where no book was installed. From bin, the program
    // looks in the neighbouring share/clavorium folder, which is the path the message must name.
    Clavorium* frame = StartFrom(Folder + "/bin/clavorium");
    ASSERT_TRUE(frame->StartupFinished());
    gui::ModalScript script;
    script.Answer(wxID_OK);
    gui::Click(Find<wxWindow>(frame, ID_HELP));
    ASSERT_EQ(script.MessageTexts().size(), 1u);
    EXPECT_EQ(script.MessageTexts()[0],
              "The help book " + Folder + "/share/clavorium/en/en_US.htb was not found.");
    EXPECT_EQ(Viewer(frame), nullptr);
    EXPECT_EQ(frame->GetShutdownCountdown(), 120);
}

TEST_F(HelpTest, TheMainWindowCarriesTheProgramIcon)
{
    Clavorium* frame = Start();
    EXPECT_TRUE(frame->GetIcon().IsOk());
    EXPECT_GE(frame->GetIcons().GetIconCount(), 3u);
}

// F1 opens the help above the main window; the red box waits while it is
// read, and Escape closes it and gives the red box its full time again.
TEST_F(HelpTest, TheHelpStaysInFrontHoldsTheRedBoxAndClosesOnEscape)
{
    Clavorium* frame = StartFrom(CLAVORIUM_PROGRAM);
    ASSERT_TRUE(frame->StartupFinished());
    gui::ModalScript script;  // no message box expected
    gui::GiveKeyboard(frame);
    gui::Press(frame, GDK_KEY_F1);
    wxHtmlHelpFrame* viewer = Viewer(frame);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(gui::WaitUntil([&] { return viewer->IsShownOnScreen(); }));
    // F1 opens it at the page of the main window.
    EXPECT_TRUE(OpenedPage(viewer).EndsWith(":using.html")) << OpenedPage(viewer);
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(viewer->GetHandle())),
              GTK_WINDOW(frame->GetHandle()));
    PassSeconds(3);
    EXPECT_EQ(frame->GetShutdownCountdown(), 120);

    gui::GiveKeyboard(viewer);
    gui::Press(viewer, GDK_KEY_Escape);
    EXPECT_TRUE(
        gui::WaitUntil([&] { return Viewer(frame) == nullptr || !Viewer(frame)->IsShown(); }));
    EXPECT_EQ(Find<wxTextCtrl>(frame, ID_SHUTDOWN_COUNT)->GetValue(), "120");
    PassSeconds(1);
    EXPECT_EQ(frame->GetShutdownCountdown(), 119);
    EXPECT_TRUE(script.Messages().empty());
}

// F1 in a dialog of the running program opens the help at that dialog's page,
// above it, and Escape goes back to the dialog.
TEST_F(HelpTest, F1InADialogOpensItsPage)
{
    Clavorium* frame = StartFrom(CLAVORIUM_PROGRAM);
    ASSERT_TRUE(frame->StartupFinished());
    wxString opened;
    bool backInSettings = false;
    gui::ModalScript script;
    script.Then([&](wxDialog* settings) {
        gui::GiveKeyboard(settings);
        gui::ModalScript help;
        help.Then([&](wxDialog* viewer) {
            auto* book = dynamic_cast<wxHtmlHelpDialog*>(viewer);
            ASSERT_NE(book, nullptr);
            opened = book->GetHelpWindow()->GetHtmlWindow()->GetOpenedPage();
            EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(viewer->GetHandle())),
                      GTK_WINDOW(settings->GetHandle()));
            gui::GiveKeyboard(viewer);
            gui::Press(viewer, GDK_KEY_Escape);
            EXPECT_TRUE(gui::WaitUntil([&] { return !viewer->IsModal(); }, 2000));
        });
        gui::Press(settings, GDK_KEY_F1);
        EXPECT_TRUE(gui::WaitUntil([&] { return help.Done(); }));
        backInSettings = settings->IsModal();
        settings->EndModal(wxID_CANCEL);
    });
    gui::Click(Find<wxWindow>(frame, ID_SETTINGS));
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(opened.EndsWith(":settings.html")) << opened;
    EXPECT_TRUE(backInSettings);
    // The main window's own viewer was not opened behind the dialog.
    EXPECT_EQ(Viewer(frame), nullptr);
}

}  // namespace
