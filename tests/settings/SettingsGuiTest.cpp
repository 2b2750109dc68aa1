/*
 * Drives the settings dialog on screen and checks the texts it shows, the problems it reports,
 * what it stores and what it hands back. The fixture opens a database with one parameters row and
 * fills In; Run shows the dialog with In, carries out a test's steps while it is open, and keeps
 * the result in Out. Two checks are told apart: one beside the fields, after a change to the
 * shutdown or erase time, and one at OK, which answers with message boxes.
 */
#include "Settings.h"

#include "GuiHarness.h"
#include "WorkingDatabase.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

const wxString Update = "Update failed. Nothing was changed.";
const wxString OutOfRange = "The number of seconds should be between 2 and 999";
const wxString NotANumber = "Contents must be a number";

wxTextCtrl* Field(wxDialog* dialog, int id)
{
    return gui::Find<wxTextCtrl>(dialog, id);
}

wxButton* OkButton(wxDialog* dialog)
{
    return gui::Find<wxButton>(dialog, wxID_OK);
}

class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        Db.Open();
        // The row that OK updates has to exist first. Its delays match those in In below, 120, 15
        // and 10.
        Db.InsertParameters(
            {"", "1.634", "pw", "120", "15", "3", "OuiAfficher", "11", "NON", "10", ""});
        In.Database = &Db;
        In.DisplayFont = wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
        In.ShutdownSecondsText = DelayText(120);
        In.EraseSecondsText = DelayText(15);
        In.ShutoffLagText = DelayText(10);
        // The dialog is expected to end at this x position.
        In.OwnerX = 900;
    }

    // Shows the dialog, runs steps on it once it is on screen, answers
    // messageCount message boxes, and cancels the dialog if it is still open.
    int Run(const std::function<void(wxDialog*)>& steps, int messageCount = 0)
    {
        // ShowModal blocks until the dialog closes, so the steps and the answers to message boxes
        // must be in the script before it is called.
        Script.Then([steps](wxDialog* dialog) {
            steps(dialog);
            // Steps that clicked OK or Cancel have already ended the dialog, and their result must
            // stand. Without this, a test that leaves the dialog open would never return.
            if (dialog->IsModal()) {
                dialog->EndModal(wxID_CANCEL);
            }
        });
        for (int i = 0; i < messageCount; ++i) {
            Script.Answer(wxID_OK);
        }
        Settings dialog(nullptr);
        dialog.SetDTX(In);
        const int result = dialog.ShowModal();
        // Read after any result, so a test can also check what the dialog hands back after a
        // cancel.
        Out = dialog.GetDTX();
        // Both checks make messageCount exact: neither a missing message box nor an extra one goes
        // unnoticed.
        EXPECT_TRUE(Script.Done());
        EXPECT_EQ(Script.Unexpected(), 0);
        return result;
    }

    std::vector<wxString> MessageTexts() const { return Script.MessageTexts(); }

    WorkingDatabase Db;
    SettingsDTX In;
    SettingsDTX Out;
    gui::ModalScript Script;
};

TEST_F(SettingsDialog, ShowsTheDelaysPaddedAndSitsLeftOfTheMainWindow)
{
    const int result = Run([this](wxDialog* dialog) {
        EXPECT_EQ(dialog->GetTitle(), "Settings");
        // Delays are padded with spaces to four characters, so 15 gets two in front.
        EXPECT_EQ(Field(dialog, ID_SETTINGS_SHUTDOWN)->GetValue(), " 120");
        EXPECT_EQ(Field(dialog, ID_SETTINGS_ERASE)->GetValue(), "  15");
        EXPECT_EQ(Field(dialog, ID_SETTINGS_LAG)->GetValue(), "  10");
        EXPECT_FALSE(gui::Find<wxCheckBox>(dialog, ID_SETTINGS_HIDE_MESSAGE)->GetValue());
        EXPECT_TRUE(OkButton(dialog)->IsEnabled());
        EXPECT_EQ(Field(dialog, ID_SETTINGS_LAG)->GetFont(), In.DisplayFont);
        // The position plus the width is the right edge, which must meet the owner's left side at
        // 900.
        EXPECT_EQ(dialog->GetPosition().x + dialog->GetSize().x, In.OwnerX);
        gui::Screenshot("settings");
        gui::Click(gui::Find<wxButton>(dialog, wxID_CANCEL));
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(Db.ReadParameters()->SecondsToShutApplication, "120");
}

TEST_F(SettingsDialog, ChecksEachChangeOfShutdownAndEraseTimesBesideTheFields)
{
    struct Step {
        int FieldId;
        const char* Text;
        wxString Message;  // empty: none
        bool OkEnabled;
    };
    // The steps share one dialog, so each starts from the texts the earlier ones left. From 120
    // and 15, a shutdown of 100 passes, 14 is under 15 and fails, and 15 passes because equal
    // times are allowed. The message speaks of the field just changed: the same conflict reads
    // "shorter" after a shutdown change and "longer" after an erase change.
    const std::vector<Step> steps = {
        {ID_SETTINGS_SHUTDOWN, "", "Numbers only", false},
        {ID_SETTINGS_SHUTDOWN, "100", "", true},
        {ID_SETTINGS_SHUTDOWN, "14",
         "Application shutoff time cannot be shorter than Password erase time", false},
        {ID_SETTINGS_SHUTDOWN, "15", "", true},
        {ID_SETTINGS_ERASE, "16",
         "Password erase time cannot be longer than Application shutoff time", false},
        {ID_SETTINGS_ERASE, "x", "Numbers only", false},
        {ID_SETTINGS_ERASE, "2", "", true},
        {ID_SETTINGS_SHUTDOWN, "12a", "Numbers only", false},
        // The shutdown field still counts as 12.
        {ID_SETTINGS_ERASE, "13",
         "Password erase time cannot be longer than Application shutoff time", false},
        // Mending the other field mends both.
        {ID_SETTINGS_SHUTDOWN, "300", "", true},
        {ID_SETTINGS_ERASE, "400",
         "Password erase time cannot be longer than Application shutoff time", false},
        {ID_SETTINGS_SHUTDOWN, "500", "", true},
    };

    Run([&steps](wxDialog* dialog) {
        auto* problem = gui::Find<wxStaticText>(dialog, ID_SETTINGS_PROBLEM);
        // ASSERT leaves only this lambda; Run still closes the dialog afterwards.
        ASSERT_NE(problem, nullptr);
        for (const auto& step : steps) {
            gui::Type(Field(dialog, step.FieldId), step.Text);
            EXPECT_EQ(problem->GetLabel(), step.Message) << step.Text;
            EXPECT_EQ(OkButton(dialog)->IsEnabled(), step.OkEnabled) << step.Text;
        }
    });
    // These problems appear in the label, never in a message box.
    EXPECT_TRUE(MessageTexts().empty());
}

// Select 120, type 300: every key reaches the field.
TEST_F(SettingsDialog, ADelayCanBeRetypedKeyByKey)
{
    Run([](wxDialog* dialog) {
        gui::GiveKeyboard(dialog);
        wxTextCtrl* shutdown = Field(dialog, ID_SETTINGS_SHUTDOWN);
        shutdown->SetFocus();
        // Without the keyboard focus the key presses below would prove nothing about this field.
        ASSERT_TRUE(gui::FocusOn(shutdown));
        shutdown->SelectAll();
        gui::Press(shutdown, GDK_KEY_BackSpace);
        EXPECT_EQ(shutdown->GetValue(), "");
        EXPECT_FALSE(OkButton(dialog)->IsEnabled());
        // The text passes through states that fail the check: empty at first, then 3, which is
        // under the erase time of 15. Reporting them must not take the focus away, or the next key
        // would be lost.
        for (const guint key : {GDK_KEY_3, GDK_KEY_0, GDK_KEY_0}) {
            gui::Press(shutdown, key);
        }
        EXPECT_EQ(shutdown->GetValue(), "300");
        EXPECT_TRUE(gui::FocusOn(shutdown));
        EXPECT_TRUE(OkButton(dialog)->IsEnabled());
        EXPECT_EQ(gui::Find<wxStaticText>(dialog, ID_SETTINGS_PROBLEM)->GetLabel(), "");
    });
    EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(SettingsDialog, OkRefusesTextsThatAreNotDelays)
{
    struct Case {
        int FieldId;
        const char* Text;
        wxString Message;
    };
    // The bounds are tried just outside, at 1 and 1000. An erase time of 1 is below 120 and a
    // shutdown time of 1000 is above 15, so the two times agree with each other and the range has
    // to be caught at OK.
    const std::vector<Case> cases = {
        {ID_SETTINGS_LAG, "1", OutOfRange},   {ID_SETTINGS_LAG, "1000", OutOfRange},
        {ID_SETTINGS_ERASE, "1", OutOfRange}, {ID_SETTINGS_SHUTDOWN, "1000", OutOfRange},
        {ID_SETTINGS_LAG, "12a", NotANumber}, {ID_SETTINGS_LAG, "", NotANumber},
    };
    std::vector<wxString> expected;
    for (const auto& c : cases) {
        // One message per case, in the same order; their number also tells Run how many boxes to
        // answer.
        expected.push_back(c.Message);
    }

    const int result = Run(
        [&cases](wxDialog* dialog) {
            for (const auto& c : cases) {
                // ChangeValue sets the text without sending a change event, so putting the fields
                // back doesn't run the check beside them. Type then changes just the field under
                // test.
                Field(dialog, ID_SETTINGS_SHUTDOWN)->ChangeValue("120");
                Field(dialog, ID_SETTINGS_ERASE)->ChangeValue("15");
                Field(dialog, ID_SETTINGS_LAG)->ChangeValue("10");
                gui::Type(Field(dialog, c.FieldId), c.Text);
                gui::Click(OkButton(dialog));
                // After the message the dialog has to stay open, or the next case would have
                // nothing to type into.
                EXPECT_TRUE(dialog->IsModal()) << c.Text;
            }
        },
        static_cast<int>(expected.size()));
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(MessageTexts(), expected);
    EXPECT_EQ(Db.ReadParameters()->SecondsShutoffLag, "10");
}

// Holds the texts typed and the texts expected in the row, as the two may differ in their padding.
struct StoredCase {
    const char* Name;
    bool HiddenBefore;
    const char* Shutdown;
    const char* Erase;
    const char* Lag;
    const char* StoredShutdown;
    const char* StoredErase;
    const char* StoredLag;
    const char* StoredFlag;
};

void PrintTo(const StoredCase& c, std::ostream* out)
{
    *out << c.Name;
}

// SettingsDialog is already a gtest Test, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class SettingsOk : public SettingsDialog, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(SettingsOk, StoresTheDelaysAndTheNoticeFlag)
{
    const StoredCase& c = GetParam();
    In.HidePasswordMessage = c.HiddenBefore;
    const int result = Run([&c](wxDialog* dialog) {
        // With the erase time first, the times agree after each field: 2 against 120, then 2
        // against 2. The other way round, a shutdown time of 2 would stand under 15 until the
        // erase time followed.
        gui::Type(Field(dialog, ID_SETTINGS_ERASE), c.Erase);
        gui::Type(Field(dialog, ID_SETTINGS_SHUTDOWN), c.Shutdown);
        gui::Type(Field(dialog, ID_SETTINGS_LAG), c.Lag);
        // A click turns the box over, so the result is the opposite of HiddenBefore: from shown to
        // NonAfficher, from hidden to OuiAfficher.
        gui::Click(gui::Find<wxCheckBox>(dialog, ID_SETTINGS_HIDE_MESSAGE));
        gui::Click(OkButton(dialog));
    });

    ASSERT_EQ(result, wxID_OK);
    const auto stored = Db.ReadParameters();
    EXPECT_EQ(stored->SecondsToShutApplication, c.StoredShutdown);
    EXPECT_EQ(stored->SecondsToErasePassword, c.StoredErase);
    EXPECT_EQ(stored->SecondsShutoffLag, c.StoredLag);
    EXPECT_EQ(stored->DisplayPasswordMessage, c.StoredFlag);
    // The dialog hands back the text as typed, "  30" with its spaces, while the row holds "30".
    EXPECT_EQ(Out.ShutdownSecondsText, c.Shutdown);
    EXPECT_EQ(Out.EraseSecondsText, c.Erase);
    EXPECT_EQ(Out.ShutoffLagText, c.Lag);
    EXPECT_EQ(Out.HidePasswordMessage, !c.HiddenBefore);
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsOk,
                         ::testing::Values(StoredCase{"PaddedAndHidden", false, "  30", "20", " 5",
                                                      "30", "20", "5", "NonAfficher"},
                                           StoredCase{"BoundsAndShown", true, "2", "2", "999", "2",
                                                      "2", "999", "OuiAfficher"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SettingsDialog, FailedUpdateKeepsTheDialogOpenAndTheValuesUnchanged)
{
    const int result = Run(
        [this](wxDialog* dialog) {
            gui::Type(Field(dialog, ID_SETTINGS_SHUTDOWN), "300");
            // Closed only after the dialog is up and a valid time is typed, so OK gets as far as
            // the update and fails there.
            Db.Close();
            gui::Click(OkButton(dialog));
            EXPECT_TRUE(dialog->IsModal());
            EXPECT_EQ(Field(dialog, ID_SETTINGS_SHUTDOWN)->GetValue(), "300");
        },
        1);
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(MessageTexts(), std::vector<wxString>{Update});
    // The field still shows 300, but what the dialog hands back is the padded text it was given.
    EXPECT_EQ(Out.ShutdownSecondsText, " 120");
}

}  // namespace
