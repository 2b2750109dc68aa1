/*
 * Checks how the main window offers its controls: in which order Tab reaches them, and in which
 * state they stand just after the window is made. The first test unlocks a window, selects a site
 * and walks on by key presses, noting who holds the keyboard before each one. The second looks at
 * a fresh window before any event is processed, and lets events run only when it takes the window
 * down. Both compare against lists of control ids, so a control that is added, moved or hidden has
 * to be changed there too.
 */
#include "KeyboardWalk.h"
#include "MainWindowFixture.h"
#include "SiteListView.h"

#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <utility>
#include <vector>

namespace {

using gui::Find;

class MainWindowLayout : public MainWindowTest {};

// The groups of the window are made apart from the frame: Tab still goes
// through them row by row, as they stand.
TEST_F(MainWindowLayout, TabGoesThroughTheControlsInTheOrderOfTheRows)
{
    DataFileSnapshot s = Snapshot("pw", 3);
    // With this text in the first site, selecting it brings up the code button and its seconds,
    // which start hidden and would otherwise be missing from the walk.
    s.Sites[0].AdditionalData = "TOTP: GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";
    Clavorium* frame = StartUnlocked(s);
    gui::Select(Find<wxWindow>(frame, ID_SITE_LIST), 0);
    // Lets the selection take effect before the stops are collected, as it changes which controls
    // can be reached.
    gui::Pump(300);
    std::vector<wxWindow*> stops;
    keys::CollectStops(frame, stops);
    gui::GiveKeyboard(frame);
    // Gives the walk a fixed start, the first entry of the expected order.
    Find<wxWindow>(frame, ID_SITE_LIST)->SetFocus();
    gui::Pump(30);
    std::vector<int> order;
    // One round for each stop, noted before Tab is pressed: the first round records the site list
    // itself, and the last press is not recorded.
    for (std::size_t i = 0; i < stops.size(); ++i) {
        // If the keyboard is on none of the stops nothing is noted, so the order comes out too
        // short and the comparison fails.
        if (wxWindow* stop = keys::FocusedStop(stops)) {
            order.push_back(stop->GetId());
        }
        gui::Press(frame, GDK_KEY_Tab);
    }
    // Modify, its copy and Remove are among them only because a site is selected; they start
    // disabled, as the next test shows.
    const std::vector<int> rows = {ID_SITE_LIST,      ID_FIND_FIELD,
                                   ID_HELP,           ID_SETTINGS,
                                   ID_PRINT,          ID_SYNC,
                                   ID_MOBILE,         ID_CHECK_PASSWORDS,
                                   ID_IMPORT,         ID_SHOW_REMOVED_SITES,
                                   ID_LOGIN_ID_FIELD, ID_AUTO_CONNECT,
                                   ID_CONNECT_LINK,   ID_COPY_PASSWORD,
                                   ID_TYPE,           ID_COPY_CODE,
                                   ID_CODE_SECONDS,   ID_ERASE_COUNT,
                                   ID_KEEP_OPEN,      ID_SHUTDOWN_COUNT,
                                   ID_QUIT,           ID_FONT_SMALLER,
                                   ID_FONT_LARGER,    ID_ADD,
                                   ID_MODIFY,         ID_MODIFY_COPY,
                                   ID_REMOVE,         ID_LOGIN_IDS};
    EXPECT_EQ(order, rows) << ::testing::PrintToString(order);
}

TEST_F(MainWindowLayout, ControlsStartInTheirInitialStates)
{
    gui::ModalScript script;  // answers the start-up dialogs if they come
    Clavorium* frame = Start();
    // Checked before the start-up sequence runs: no event is processed here.
    const struct {
        int Id;
        bool Shown;
        // Independent of Shown: a hidden control such as the letters is still expected to be
        // enabled, so showing it is enough to make it usable.
        bool Enabled;
    } controls[] = {
        {ID_LETTERS, false, true},
        {ID_SITE_LIST, true, true},
        {ID_LOCAL_INFO, false, true},
        {ID_REFERENCE_LIST, false, true},
        {ID_REFERENCE_INFO, false, true},
        {ID_HELP, true, true},
        {ID_SETTINGS, true, true},
        {ID_PRINT, true, true},
        {ID_SYNC, true, true},
        {ID_MOBILE, true, true},
        {ID_CHECK_PASSWORDS, true, true},
        {ID_LOGIN_ID_FIELD, true, true},
        {ID_AUTO_CONNECT, true, true},
        {ID_CONNECT_LINK, true, true},
        {ID_COPY_PASSWORD, true, true},
        {ID_COPY_CODE, false, true},
        {ID_CODE_SECONDS, false, true},
        {ID_ERASE_COUNT, true, true},
        {ID_KEEP_OPEN, true, true},
        {ID_SHUTDOWN_COUNT, true, true},
        {ID_FULL_DISPLAY, false, true},
        {ID_QUIT, true, true},
        {ID_FONT_SMALLER, true, true},
        {ID_FONT_LARGER, true, true},
        {ID_ADD, true, true},
        {ID_MODIFY, true, false},
        {ID_MODIFY_COPY, true, false},
        {ID_REMOVE, true, false},
        {ID_LOGIN_IDS, true, true},
    };
    for (const auto& c : controls) {
        wxWindow* control = Find<wxWindow>(frame, c.Id);
        // Stops the test here, because the lines below use the pointer.
        ASSERT_NE(control, nullptr) << c.Id;
        EXPECT_EQ(control->IsShown(), c.Shown) << c.Id;
        EXPECT_EQ(control->IsEnabled(), c.Enabled) << c.Id;
    }
    // These captions are looked up by their text among the frame's direct children. Without found,
    // a caption that was renamed or missing would pass unnoticed, as the loop would then check
    // nothing.
    for (const wxString label : {"Local", "Reference"}) {
        bool found = false;
        for (wxWindow* child : frame->GetChildren()) {
            if (child->GetLabel() == label) {
                found = true;
                EXPECT_FALSE(child->IsShown()) << label;
            }
        }
        EXPECT_TRUE(found) << label;
    }
    EXPECT_EQ(Find<SiteListView>(frame, ID_SITE_LIST)->GetCount(), 0u);
    for (int id : {ID_AUTO_CONNECT, ID_KEEP_OPEN}) {
        EXPECT_FALSE(Find<wxCheckBox>(frame, id)->GetValue()) << id;
    }
    // The two counts start as empty text, not as "0".
    for (int id : {ID_LOGIN_ID_FIELD, ID_ERASE_COUNT, ID_SHUTDOWN_COUNT}) {
        EXPECT_EQ(Find<wxTextCtrl>(frame, id)->GetValue(), "") << id;
    }
    EXPECT_EQ(frame->GetBackgroundColour(), wxColour(197, 197, 197));
    // The picture buttons show no text: screen readers need their names.
    for (const auto& [id, name] : {std::pair<int, const char*>{ID_FONT_SMALLER, "Smaller font"},
                                   {ID_FONT_LARGER, "Larger font"}}) {
        // On GTK the handle of a wxWindow is its GtkWidget, from which the accessible object is
        // reached that a screen reader asks for the name.
        auto* widget = static_cast<GtkWidget*>(Find<wxWindow>(frame, id)->GetHandle());
        EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(widget)), name);
    }
    // Destroy only marks a top-level window for deletion, which happens once events are handled;
    // the pump does that before the test ends. The script is still there in case a start-up dialog
    // comes up meanwhile.
    frame->Destroy();
    gui::Pump(50);
}

}  // namespace
