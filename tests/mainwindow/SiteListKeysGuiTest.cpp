// The site list driven by the keyboard.
#include "MessageDialogEx.h"
#include "SiteListFixture.h"

#include <wx/button.h>

#include <gtk/gtk.h>

#include <string>

namespace {

// One key press to try. Key and Modifiers go unchanged to gui::Press, so they hold GDK key values
// and masks.
struct MenuKeyCase {
    const char* Name;
    unsigned Key;
    unsigned Modifiers;
};

class ShowPasswordByKey : public SiteListTest, public ::testing::WithParamInterface<MenuKeyCase> {};

// What the right click on "Click here then Paste password" shows, a key shows too.
TEST_P(ShowPasswordByKey, ShowsThePasswordAndCopiesNothing)
{
    Clavorium* frame = StartUnlocked(Sites(3));
    gui::Select(List(frame), 1);
    wxString shown;
    gui::ModalScript script;
    script.Then([&](wxDialog* d) {
        shown = static_cast<wxMessageDialogEx*>(d)->GetMessageText();
        d->EndModal(wxID_OK);
    });
    auto* button = gui::Find<wxButton>(frame, ID_COPY_PASSWORD);
    // The window gets the keyboard before the button gets the focus, and the key is pressed only
    // once FocusOn confirms it.
    gui::GiveKeyboard(frame);
    button->SetFocus();
    ASSERT_TRUE(gui::FocusOn(button));
    gui::Press(button, GetParam().Key, GetParam().Modifiers);
    EXPECT_TRUE(gui::WaitUntil([&] { return script.Done(); }, 2000));
    EXPECT_EQ(shown, "pw1");
    // Still the login id from the selection; pw1 would mean the key had worked like a left click.
    EXPECT_EQ(ClipboardText(), "ann");
    EXPECT_EQ(frame->GetEraseCountdown(), 0);
}

// Both are the usual GTK keys for opening a context menu.
INSTANTIATE_TEST_SUITE_P(Keys, ShowPasswordByKey,
                         ::testing::Values(MenuKeyCase{"Menu", GDK_KEY_Menu, 0},
                                           MenuKeyCase{"ShiftF10", GDK_KEY_F10, GDK_SHIFT_MASK}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
