/*
 * Drives the modal folder dialog through its picker, text field and buttons, and checks the result
 * code and the folder it hands back. Each test passes Run a lambda that acts on the open dialog
 * while ShowModal blocks, and most store what they see in locals that are checked once it has
 * closed. The fixture supplies two folders that differ only in holding Clavorium.ini or not.
 */
#include "GuestFile.h"

#include "GuiHarness.h"
#include "TempFolder.h"

#include <wx/button.h>
#include <wx/filepicker.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <vector>

namespace {

using gui::Find;

// Chooses folder as the browse button does.
void Browse(wxDialog* d, const wxString& folder)
{
    // The button, not the text field, holds the focus after browsing.
    Find<wxWindow>(d, wxID_CANCEL)->SetFocus();
    auto* picker = Find<wxDirPickerCtrl>(d, ID_GUESTFILE_PICKER);
    picker->SetPath(folder);
    // The change event is sent by hand so that the dialog reacts as to a user's choice.
    // ProcessEvent returns after the handlers have run, so a test can read the state of OK
    // straight afterwards.
    wxFileDirPickerEvent changed(wxEVT_DIRPICKER_CHANGED, picker, picker->GetId(), folder);
    picker->GetEventHandler()->ProcessEvent(changed);
}

class GuestFileTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        // The base goes first, since the paths below are built on Folder.
        TempFolderTest::SetUp();
        WithFile = Folder + "/with";
        Without = Folder + "/without";
        wxMkdir(WithFile);
        wxMkdir(Without);
        WriteBytes(WithFile + "/Clavorium.ini", "12345678");
    }

    // Passes dtx in through SetDTX and overwrites it with GetDTX after the dialog closes, on
    // Cancel as well. messageCount is the number of message boxes the action will raise, each
    // answered with OK.
    int Run(gui::ModalScript::Action action, GuestFileDTX& dtx, int messageCount = 0)
    {
        // The whole script is queued before ShowModal, which does not return until the dialog
        // ends: first the action, then the answers to the messages it causes.
        Script.Then(std::move(action));
        for (int i = 0; i < messageCount; ++i) {
            Script.Answer(wxID_OK);
        }
        GuestFile dialog(nullptr);
        dialog.SetDTX(dtx);
        const int result = dialog.ShowModal();
        dtx = dialog.GetDTX();
        EXPECT_TRUE(Script.Done());
        return result;
    }

    wxString WithFile;
    wxString Without;
    gui::ModalScript Script;
};

TEST_F(GuestFileTest, OkOnlyForAFolderHoldingTheDataFile)
{
    wxString title;
    // Each start value is the opposite of what is expected, so an action that never ran cannot
    // pass.
    bool okAtStart = true;
    wxString pathAtStart = "x";
    bool okWith = false;
    bool okWithout = true;
    GuestFileDTX dtx;
    const int result = Run(
        [&](wxDialog* d) {
            title = d->GetTitle();
            okAtStart = Find<wxButton>(d, wxID_OK)->IsEnabled();
            pathAtStart = Find<wxDirPickerCtrl>(d, ID_GUESTFILE_PICKER)->GetPath();
            Browse(d, WithFile);
            okWith = Find<wxButton>(d, wxID_OK)->IsEnabled();
            // Going from a good folder to a bad one shows that OK is disabled again, and raises
            // the single message that the count of 1 below answers.
            Browse(d, Without);
            okWithout = Find<wxButton>(d, wxID_OK)->IsEnabled();
            Browse(d, WithFile);
            gui::Click(Find<wxWindow>(d, wxID_OK));
        },
        dtx, 1);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(title, "Select the reference ClavoriumData folder");
    EXPECT_FALSE(okAtStart);
    EXPECT_EQ(pathAtStart, "");
    EXPECT_TRUE(okWith);
    EXPECT_FALSE(okWithout);
    EXPECT_EQ(Script.MessageTexts(), std::vector<wxString>{"No Clavorium.ini file in '" + Without +
                                                           "'\nPlease select the relevant folder"});
    EXPECT_EQ(dtx.FolderPath, WithFile);  // no separator added
}

TEST_F(GuestFileTest, ATypedPathIsCheckedWithoutAMessage)
{
    bool okWithout = true;
    bool okWith = false;
    GuestFileDTX dtx;
    const int result = Run(
        [&](wxDialog* d) {
            wxTextCtrl* field = Find<wxDirPickerCtrl>(d, ID_GUESTFILE_PICKER)->GetTextCtrl();
            field->SetFocus();
            // The dialog is to see typing, not browsing, and Browse tells the two apart by the
            // focus; so the field should have it before the first key.
            gui::WaitUntil([&] { return wxWindow::FindFocus() == field; }, 2000);
            // Each folder on the way is a complete path of its own.
            gui::Type(field, Without);
            okWithout = Find<wxButton>(d, wxID_OK)->IsEnabled();
            gui::Type(field, WithFile);
            okWith = Find<wxButton>(d, wxID_OK)->IsEnabled();
            gui::Click(Find<wxWindow>(d, wxID_OK));
        },
        dtx);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_FALSE(okWithout);
    EXPECT_TRUE(okWith);
    EXPECT_TRUE(Script.MessageTexts().empty());
    EXPECT_EQ(dtx.FolderPath, WithFile);
}

TEST_F(GuestFileTest, CancelAfterAValidFolderChoosesNothing)
{
    GuestFileDTX dtx;
    const int result = Run(
        [&](wxDialog* d) {
            // A valid folder on purpose: after an invalid one, an empty FolderPath would say
            // nothing about Cancel.
            Browse(d, WithFile);
            gui::Click(Find<wxWindow>(d, wxID_CANCEL));
        },
        dtx);
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(dtx.FolderPath, "");
}

TEST_F(GuestFileTest, ReturnInTheFieldAcceptsATypedFolder)
{
    GuestFileDTX dtx;
    const int result = Run(
        [&](wxDialog* d) {
            gui::GiveKeyboard(d);
            wxTextCtrl* field = Find<wxDirPickerCtrl>(d, ID_GUESTFILE_PICKER)->GetTextCtrl();
            field->SetFocus();
            ASSERT_TRUE(gui::FocusOn(field));
            gui::Type(field, Without);
            // The same key is pressed twice, and only the folder differs: with Without the dialog
            // must stay modal, with WithFile it must end. IsModal shows this inside the action,
            // before ShowModal has returned.
            gui::Press(field, GDK_KEY_Return);  // nothing to accept yet
            EXPECT_TRUE(d->IsModal());
            gui::Type(field, WithFile);
            gui::Press(field, GDK_KEY_Return);
            EXPECT_FALSE(d->IsModal());
        },
        dtx);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dtx.FolderPath, WithFile);
    EXPECT_TRUE(Script.MessageTexts().empty());
}

}  // namespace
