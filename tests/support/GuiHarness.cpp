/*
 * Turns a test's requests into toolkit and GTK events, and answers or drives the dialogs those
 * events open. Waiting goes through WaitUntil, which keeps the application's events running, so
 * handlers and queued actions run inside a wait. ModalScript hooks into modal dialogs: Enter takes
 * steps from the front of one queue, and Live holds the dialogs still open, so that a delayed
 * action never touches one that has closed.
 */
#include "GuiHarness.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/listbox.h>

#include "SiteListView.h"
#include "WorkingWindow.h"
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <gtk/gtk.h>

#include <cstdlib>

namespace gui {

// A condition that already holds returns at once, with no events processed. The limit is checked
// between rounds only, so a slow handler can overrun it.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    wxStopWatch watch;
    while (!done()) {
        if (watch.Time() > timeoutMs) {
            return done();
        }
        // With true, Yield returns quietly if a yield is already under way, as when a handler
        // waits here too.
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(5);
    }
    return true;
}

// The condition never holds, so the full time passes: Pump(20) makes at most about five rounds of
// 5 ms.
void Pump(int ms)
{
    WaitUntil([] { return false; }, ms);
}

void Settle()
{
    wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();
}

void Click(wxWindow* control)
{
    if (auto* check = dynamic_cast<wxCheckBox*>(control)) {
        // SetValue sends no event, so one is built by hand, after the change, so that handlers see
        // the new state.
        check->SetValue(!check->GetValue());
        wxCommandEvent event(wxEVT_CHECKBOX, check->GetId());
        event.SetEventObject(check);
        event.SetInt(check->GetValue() ? 1 : 0);
        check->GetEventHandler()->ProcessEvent(event);
        return;
    }
    if (auto* link = dynamic_cast<wxHyperlinkCtrl*>(control)) {
        wxHyperlinkEvent event(link, link->GetId(), link->GetURL());
        link->GetEventHandler()->ProcessEvent(event);
        return;
    }
    // Handlers run before Click returns. If one opens a modal dialog, Click blocks until it
    // closes, so its step must be queued earlier.
    wxCommandEvent event(wxEVT_BUTTON, control->GetId());
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
}

void Type(wxTextCtrl* field, const wxString& text)
{
    field->SetValue(text);  // sends wxEVT_TEXT
}

void Select(wxWindow* control, int line)
{
    if (auto* view = dynamic_cast<SiteListView*>(control)) {
        view->SetSelection(line);
        // The qualified call picks the base control's version, which returns the item the event
        // needs.
        const wxDataViewItem item = view->wxDataViewCtrl::GetSelection();
        wxDataViewEvent event(wxEVT_DATAVIEW_SELECTION_CHANGED, view, item);
        view->GetEventHandler()->ProcessEvent(event);
        return;
    }
    auto* list = dynamic_cast<wxListBox*>(control);
    list->SetSelection(line);
    wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
    event.SetEventObject(list);
    event.SetInt(line);
    // A negative line clears the selection and has no text to send.
    if (line >= 0) {
        event.SetString(list->GetString(line));
    }
    list->GetEventHandler()->ProcessEvent(event);
}

void GiveKeyboard(wxWindow* window)
{
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(window->GetHandle()));
    // The window must be realized by now. The focus change comes back from the display as an
    // event, hence the Pump.
    gdk_window_focus(gtk_widget_get_window(top), GDK_CURRENT_TIME);
    Pump(20);
}

void Press(wxWindow* control, unsigned key, unsigned modifiers)
{
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(control->GetHandle()));
    GdkWindow* window = gtk_widget_get_window(top);
    GdkDisplay* display = gdk_window_get_display(window);
    GdkKeymapKey* entries = nullptr;
    gint count = 0;
    // Finds the physical keys that give this key value; the first is used. If the layout has none,
    // the test fails and nothing is sent.
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), key, &entries, &count);
    ASSERT_GT(count, 0) << key;
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    // gdk_event_free drops a reference to the window, so the event needs one of its own.
    event->key.window = GDK_WINDOW(g_object_ref(window));
    event->key.time = GDK_CURRENT_TIME;
    event->key.state = modifiers;
    event->key.keyval = key;
    event->key.hardware_keycode = static_cast<guint16>(entries[0].keycode);
    event->key.group = static_cast<guint8>(entries[0].group);
    g_free(entries);
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_main_do_event(event);
    // The same event serves as the release; its reference keeps the window valid even if the press
    // closed it.
    event->type = GDK_KEY_RELEASE;
    event->key.state = modifiers | GDK_RELEASE_MASK;
    gtk_main_do_event(event);
    gdk_event_free(event);
    Pump(30);
}

bool FocusOn(wxWindow* control, int timeoutMs)
{
    return WaitUntil(
        [control] {
            wxWindow* focus = wxWindow::FindFocus();
            return focus != nullptr && (focus == control || control->IsDescendant(focus));
        },
        timeoutMs);
}

// The hook works from here until the destructor. Queued actions hold a pointer to the script, so
// it must outlive its dialogs.
ModalScript::ModalScript()
{
    Register();
}

ModalScript::~ModalScript()
{
    Unregister();
}

ModalScript& ModalScript::Answer(int answer)
{
    Steps.push_back({true, answer, {}});
    return *this;
}

ModalScript& ModalScript::Then(Action action)
{
    Steps.push_back({false, wxID_NONE, std::move(action)});
    return *this;
}

ModalScript& ModalScript::Shown(Action action)
{
    Steps.push_back({false, wxID_NONE, std::move(action), true});
    return *this;
}

std::vector<wxString> ModalScript::MessageTexts() const
{
    std::vector<wxString> texts;
    for (const auto& message : Seen) {
        EXPECT_EQ(message.Caption, "Message");
        texts.push_back(message.Text);
    }
    return texts;
}

// Returning wxID_NONE lets the dialog open; another value becomes ShowModal's result without
// showing it.
int ModalScript::Enter(wxDialog* dialog)
{
    // It comes and goes by itself, whenever some work takes a moment.
    if (dynamic_cast<WorkingWindow*>(dialog) != nullptr) {
        return wxID_NONE;
    }
    if (auto* message = dynamic_cast<wxMessageDialogBase*>(dialog)) {
        Seen.push_back({message->GetCaption(), message->GetMessage()});
        if (!Steps.empty() && Steps.front().ShowMessage) {
            Action action = std::move(Steps.front().Run);
            // Popped before the action runs, so a dialog the action opens meets the next step.
            Steps.pop_front();
            Live.insert(dialog);
            wxTheApp->CallAfter([this, dialog, action] {
                if (Live.count(dialog)) {
                    action(dialog);
                }
            });
            return wxID_NONE;
        }
        if (!Steps.empty() && Steps.front().IsAnswer) {
            const int answer = Steps.front().Answer;
            Steps.pop_front();
            return answer;
        }
        // Only the front step counts: with Then queued before Answer, a message box arriving first
        // gets the default reply and both steps stay.
        ++Surprises;
        return (message->GetMessageDialogStyle() & wxYES_NO) ? wxID_NO : wxID_OK;
    }
    DialogTitles.push_back(dialog->GetTitle());
    Action action;
    if (!Steps.empty() && !Steps.front().IsAnswer) {
        action = std::move(Steps.front().Run);
        Steps.pop_front();
    } else {
        ++Surprises;
        action = [](wxDialog* d) { d->EndModal(wxID_CANCEL); };
    }
    // Runs once the dialog's own modal loop is going.
    Live.insert(dialog);
    wxTheApp->CallAfter([this, dialog, action] {
        // The queued call can run before the dialog is modal, when EndModal would be too early.
        WaitUntil([&] { return !Live.count(dialog) || (dialog->IsShown() && dialog->IsModal()); },
                  2000);
        // Checked again because the dialog may have closed during the wait, leaving the pointer
        // stale.
        if (Live.count(dialog)) {
            action(dialog);
        }
    });
    return wxID_NONE;
}

void ModalScript::Exit(wxDialog* dialog)
{
    Live.erase(dialog);
}

bool MessageBoxOnScreen(wxDialog* box)
{
    // The handle is null until the GTK widget exists.
    auto* widget = static_cast<GtkWidget*>(box->GetHandle());
    return widget != nullptr && gtk_widget_get_mapped(widget);
}

void EndMessageBox(wxDialog* box)
{
    // Needs that widget, so wait for MessageBoxOnScreen first.
    gtk_dialog_response(GTK_DIALOG(box->GetHandle()), GTK_RESPONSE_OK);
}

void Screenshot(const std::string& name)
{
    const char* folder = std::getenv("CLAVORIUM_SCREENSHOTS");
    if (folder == nullptr) {
        return;
    }
    // Gives the windows time to draw before the external import command captures the screen.
    Pump(300);
    const std::string command =
        "import -window root '" + std::string(folder) + "/" + name + ".png'";
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << "screenshot failed: " << name;
    }
}

}  // namespace gui
