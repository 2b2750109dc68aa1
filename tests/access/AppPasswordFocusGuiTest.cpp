// Where the keyboard is in the password prompt after a refusal.
#include "AppPassword.h"
#include "GuiHarness.h"
#include "WorkingDatabase.h"

#include <wx/frame.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <string>

namespace {

struct MismatchCase {
    const char* Name;
    int Mode;
    bool ChangeFirst;  // the startup prompt, "Change password" pressed
};

class PasswordMismatchFocus : public ::testing::TestWithParam<MismatchCase> {};

// Typing on after "The two passwords must be identical" goes into the first new row.
TEST_P(PasswordMismatchFocus, TheNewPasswordIsTypedAgainFromItsFirstRow)
{
    WorkingDatabase db;
    db.Open();
    db.InsertParameters(
        {"", "1.634", "old", "120", "15", "3", "OuiAfficher", "11", "NON", "10", ""});
    gui::ModalScript script;
    bool checked = false;
    script.Then([&](wxDialog* d) {
        gui::GiveKeyboard(d);
        if (GetParam().ChangeFirst) {
            gui::Click(gui::Find<wxWindow>(d, AppPassword::ID_CHANGE_PASSWORD));
            gui::Type(gui::Find<wxTextCtrl>(d, AppPassword::ID_ROW1_MASKED), "old");
        }
        auto* first = gui::Find<wxTextCtrl>(d, AppPassword::ID_ROW2_MASKED);
        auto* repeat = gui::Find<wxTextCtrl>(d, AppPassword::ID_ROW3_MASKED);
        gui::Type(first, "abc");
        gui::Type(repeat, "abd");
        repeat->SetFocus();
        ASSERT_TRUE(gui::FocusOn(repeat));
        gui::Press(repeat, GDK_KEY_Return);
        ASSERT_TRUE(gui::WaitUntil([&] { return script.Done(); }));
        EXPECT_TRUE(gui::FocusOn(first));
        checked = true;
        d->EndModal(wxID_CANCEL);
    });
    // The refusal: a message box at first start, the red notice when changing.
    if (GetParam().ChangeFirst) {
        script.Then([](wxDialog* error) {
            gui::Click(gui::Find<wxWindow>(error, PasswordError::ID_OK_BUTTON));
        });
    } else {
        script.Answer(wxID_OK);
    }
    AppPasswordDTX dtx;
    dtx.Database = &db;
    dtx.Mode = GetParam().Mode;
    dtx.StoredPassword = GetParam().ChangeFirst ? "old" : "";
    dtx.Title = "Clavorium - test";
    AppPassword dialog(nullptr);
    dialog.SetDTX(dtx);
    dialog.ShowModal();
    EXPECT_TRUE(checked);
    EXPECT_EQ(script.Unexpected(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PasswordMismatchFocus,
    ::testing::Values(MismatchCase{"FirstStart", AppPasswordDTX::DefineMode, false},
                      MismatchCase{"ChangePassword", AppPasswordDTX::StartupMode, true}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
