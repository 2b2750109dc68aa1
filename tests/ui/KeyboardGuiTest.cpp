// Return in a dialog's field presses its default button, OK, where OK is
// enabled.
#include "GuiHarness.h"
#include "LoginIds.h"
#include "SampleSettings.h"
#include "WebSite.h"
#include "WorkingDatabase.h"

#include <wx/button.h>
#include <wx/textctrl.h>

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Presses and releases Return with field focused, through GTK's own key
// handling as a keyboard would.
void PressReturn(wxWindow* field)
{
    // GTK hands a key to the focused widget of the top-level window, so the focus must have
    // settled before the event is sent.
    field->SetFocus();
    gui::Pump(50);
    GtkWidget* top = wxGetTopLevelParent(field)->GetHandle();
    GdkDisplay* display = gtk_widget_get_display(top);
    GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    // Looks up a hardware key that yields Return in the current keymap; the first match is used,
    // or 36 if there is none. GDK allocates the array, which both events read before it is freed.
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), GDK_KEY_Return, &keys,
                                      &count);
    for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        // The extra reference belongs to the event: gdk_event_free releases the window it holds.
        event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(top)));
        event->key.send_event = TRUE;
        event->key.time = GDK_CURRENT_TIME;
        event->key.keyval = GDK_KEY_Return;
        event->key.hardware_keycode = count > 0 ? keys[0].keycode : 36;
        // Events made by hand carry no device, and GTK expects one on a key event.
        gdk_event_set_device(event, keyboard);
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
    g_free(keys);
    gui::Pump(50);
}

struct ReturnCase {
    const char* Name;
    // Opens the dialog; prepare fills it in and returns the field to press Return in.
    std::function<int(const std::function<wxWindow*(wxDialog*)>& prepare)> Run;
    // Fills in the dialog and returns the field that gets the key.
    std::function<wxWindow*(wxDialog*)> Prepare;
    // What ShowModal must return. wxID_CANCEL here means that Return did not accept the dialog and
    // RunModal had to close it.
    int Expected;
};

int RunModal(wxDialog& dialog, const std::function<wxWindow*(wxDialog*)>& prepare)
{
    gui::ModalScript script;
    script.Then([&](wxDialog* shown) {
        PressReturn(prepare(shown));
        // Gives the default button time to end the dialog. If OK is disabled the wait runs out,
        // and the cancel below keeps ShowModal from blocking forever.
        gui::WaitUntil([&] { return !shown->IsModal(); }, 1000);
        if (shown->IsModal()) {
            shown->EndModal(wxID_CANCEL);
        }
    });
    const int result = dialog.ShowModal();
    EXPECT_TRUE(script.Done());
    return result;
}

// Shared by the cases, so rows saved by one dialog are still there for the next.
WorkingDatabase& Database()
{
    static WorkingDatabase db;
    if (!db.IsOpen()) {
        db.Open();
        db.InsertParameters(
            {"", "1.634", "pw", "120", "15", "3", "OuiAfficher", "11", "NON", "10", ""});
    }
    return db;
}

// Outlives the dialogs, which get its address, and is set again before each use so that one case's
// additions do not reach another.
std::vector<wxString> KnownIds;

int RunWebSite(const std::function<wxWindow*(wxDialog*)>& prepare)
{
    WebSiteDTX dtx;
    dtx.Database = &Database();
    KnownIds = {"ann"};
    dtx.KnownLoginIds = &KnownIds;
    dtx.OwnerX = 1200;
    WebSite dialog(nullptr);
    dialog.SetData(dtx);
    return RunModal(dialog, prepare);
}

int RunSettings(const std::function<wxWindow*(wxDialog*)>& prepare)
{
    Settings dialog(nullptr);
    dialog.SetDTX(SampleSettings(Database()));
    return RunModal(dialog, prepare);
}

int RunLoginIds(const std::function<wxWindow*(wxDialog*)>& prepare)
{
    LoginIdsDTX dtx;
    dtx.Database = &Database();
    KnownIds = {"ann"};
    dtx.KnownLoginIds = &KnownIds;
    LoginIds dialog(nullptr);
    dialog.SetDTX(dtx);
    return RunModal(dialog, prepare);
}

wxTextCtrl* Field(wxDialog* dialog, int id)
{
    return gui::Find<wxTextCtrl>(dialog, id);
}

const ReturnCase kCases[] = {
    {"WebsiteFilledIn", RunWebSite,
     [](wxDialog* d) -> wxWindow* {
         // Counts up across repeated runs in one process, "Mail 1" then "Mail 2", so that a site
         // saved earlier in the shared database does not clash by name.
         static int site = 0;
         gui::Type(Field(d, ID_WEBSITE_NAME), wxString::Format("Mail %d", ++site));
         gui::Type(Field(d, ID_WEBSITE_URL), "https://mail.example.org");
         gui::Type(Field(d, ID_WEBSITE_LOGIN_ID), "ann");
         gui::Type(Field(d, ID_WEBSITE_PASSWORD), "pw");
         // Return is pressed in a field other than the last one typed in, so acceptance does not
         // hang on being at the end of the form.
         return Field(d, ID_WEBSITE_URL);
     },
     wxID_OK},
    {"WebsiteEmpty", RunWebSite, [](wxDialog* d) -> wxWindow* { return Field(d, ID_WEBSITE_NAME); },
     wxID_CANCEL},
    {"Settings", RunSettings, [](wxDialog* d) -> wxWindow* { return Field(d, ID_SETTINGS_LAG); },
     wxID_OK},
    {"SettingsWithAFieldProblem", RunSettings,
     [](wxDialog* d) -> wxWindow* {
         // A value the dialog does not accept, so OK is expected to be disabled and Return to do
         // nothing.
         gui::Type(Field(d, ID_SETTINGS_ERASE), "500");
         return Field(d, ID_SETTINGS_ERASE);
     },
     wxID_CANCEL},
    {"LoginIdsAfterAnAddition", RunLoginIds,
     [](wxDialog* d) -> wxWindow* {
         gui::Type(Field(d, ID_LOGINIDS_FIELD), "zoe");
         // The addition is what enables OK; the unchanged case below ends in wxID_CANCEL for want
         // of it.
         gui::Click(gui::Find<wxButton>(d, ID_LOGINIDS_ADD));
         return Field(d, ID_LOGINIDS_FIELD);
     },
     wxID_OK},
    {"LoginIdsUnchanged", RunLoginIds,
     [](wxDialog* d) -> wxWindow* { return Field(d, ID_LOGINIDS_FIELD); }, wxID_CANCEL},
};

class ReturnInAField : public ::testing::TestWithParam<ReturnCase> {};

TEST_P(ReturnInAField, AcceptsWhereOkIsEnabled)
{
    const ReturnCase& c = GetParam();
    // Run opens the dialog and calls Prepare from within its modal loop, so the fields exist by
    // the time they are filled in.
    EXPECT_EQ(c.Run(c.Prepare), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ReturnInAField, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
