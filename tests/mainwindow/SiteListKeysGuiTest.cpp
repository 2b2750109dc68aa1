// The site list driven by the keyboard.
#include "MessageDialogEx.h"
#include "SiteListFixture.h"

#include <wx/button.h>

#include <gtk/gtk.h>

#include <string>

namespace {

// Whether line is among the rows the view shows on screen.
bool LineOnScreen(SiteListView* list, int line)
{
    GtkTreePath* first = nullptr;
    GtkTreePath* last = nullptr;
    if (!gtk_tree_view_get_visible_range(GTK_TREE_VIEW(list->GtkGetTreeView()), &first, &last)) {
        return false;
    }
    const int from = gtk_tree_path_get_indices(first)[0];
    const int to = gtk_tree_path_get_indices(last)[0];
    gtk_tree_path_free(first);
    gtk_tree_path_free(last);
    return from <= line && line <= to;
}

struct JumpCase {
    const char* Name;
    unsigned Key;
    bool LastLine;
};

class SiteListJump : public SiteListTest, public ::testing::WithParamInterface<JumpCase> {};

// The site whose login id goes on the clipboard is the one the user sees
// selected, also when its one-time code row changes the window.
TEST_P(SiteListJump, HomeAndEndSelectALineThatStaysInView)
{
    DataFileSnapshot s = Sites(2005);
    s.Sites.front().AdditionalData = "TOTP: GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";
    s.Sites[999].AdditionalData = "TOTP: GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";  // listed last
    Clavorium* frame = StartUnlocked(s);
    ASSERT_TRUE(frame->StartupFinished());
    SiteListView* list = List(frame);
    gui::GiveKeyboard(frame);
    gtk_widget_grab_focus(list->GtkGetTreeView());
    ASSERT_TRUE(gui::WaitUntil([&] { return gtk_widget_has_focus(list->GtkGetTreeView()); }));
    // From the other end first, so that the key has somewhere to go.
    gui::Press(list, GetParam().LastLine ? GDK_KEY_Home : GDK_KEY_End);
    gui::Pump(300);
    gui::Press(list, GetParam().Key);
    gui::Pump(300);
    const int expected = GetParam().LastLine ? static_cast<int>(list->GetCount()) - 1 : 0;
    ASSERT_EQ(list->GetSelection(), expected);
    EXPECT_TRUE(gui::WaitUntil([&] { return LineOnScreen(list, expected); }, 2000));
    EXPECT_EQ(Field(frame, ID_LOGIN_ID_FIELD)->GetValue(), "ann");
    EXPECT_TRUE(gui::Find<wxButton>(frame, ID_COPY_CODE)->IsShown());
    gui::Screenshot(std::string("site-list-") + GetParam().Name);
}

INSTANTIATE_TEST_SUITE_P(Keys, SiteListJump,
                         ::testing::Values(JumpCase{"End", GDK_KEY_End, true},
                                           JumpCase{"Home", GDK_KEY_Home, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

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
    gui::GiveKeyboard(frame);
    button->SetFocus();
    ASSERT_TRUE(gui::FocusOn(button));
    gui::Press(button, GetParam().Key, GetParam().Modifiers);
    EXPECT_TRUE(gui::WaitUntil([&] { return script.Done(); }, 2000));
    EXPECT_EQ(shown, "pw1");
    EXPECT_EQ(ClipboardText(), "ann");
    EXPECT_EQ(frame->GetEraseCountdown(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, ShowPasswordByKey,
                         ::testing::Values(MenuKeyCase{"Menu", GDK_KEY_Menu, 0},
                                           MenuKeyCase{"ShiftF10", GDK_KEY_F10, GDK_SHIFT_MASK}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
