// The question before a site is removed, as the toolkit shows it.
#include "SiteListFixture.h"

#include <wx/button.h>

#include <gtk/gtk.h>

namespace {

using gui::Find;

// Gives "(none)" when the box has no button for the response, so a missing button can be compared
// like a label. The underscore in a label marks GTK's access key.
wxString ButtonLabel(wxDialog* box, int response)
{
    GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(box->GetHandle()), response);
    return button == nullptr ? wxString("(none)")
                             : wxString::FromUTF8(gtk_button_get_label(GTK_BUTTON(button)));
}

class RemoveQuestion : public SiteListTest {};

TEST_F(RemoveQuestion, OffersRemoveOrCancelAndReturnKeepsTheSite)
{
    Clavorium* frame = StartUnlocked(Sites(3));
    gui::Select(List(frame), 1);
    gui::ModalScript script;
    wxString focused;
    script.Shown([&](wxDialog* box) {
        // A key pressed before the box is on screen would be lost. A failure here leaves only this
        // function, not the test.
        ASSERT_TRUE(gui::WaitUntil([&] { return gui::MessageBoxOnScreen(box); }, 2000));
        gui::GiveKeyboard(box);
        EXPECT_EQ(ButtonLabel(box, GTK_RESPONSE_YES), "_Remove");
        EXPECT_EQ(ButtonLabel(box, GTK_RESPONSE_NO), "_Cancel");
        EXPECT_EQ(ButtonLabel(box, GTK_RESPONSE_CANCEL), "(none)");
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(box->GetHandle()));
        if (focus != nullptr && GTK_IS_BUTTON(focus)) {
            focused = wxString::FromUTF8(gtk_button_get_label(GTK_BUTTON(focus)));
        }
        gui::Screenshot("remove-question");
        gui::Press(box, GDK_KEY_Return);
        // If Return did not close the box, it is ended here; otherwise the click that opened it
        // would never return.
        if (gui::MessageBoxOnScreen(box)) {
            gui::EndMessageBox(box);
        }
    });
    gui::Click(Find<wxButton>(frame, ID_REMOVE));
    // Stays empty if no button had the focus, so that fails here too. Return presses the focused
    // button, which must be the one that keeps the site.
    EXPECT_EQ(focused, "_Cancel");
    EXPECT_TRUE(frame->Database().ReadSite("Site001").has_value());
    EXPECT_EQ(List(frame)->GetCount(), 3u);
}

}  // namespace
