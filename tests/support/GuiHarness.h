#pragma once

// Drives real windows under a display (Xvfb in CI) from inside a test.
//
// Modal dialogs block the code that opens them, so a test queues what should
// happen to each dialog before it triggers it. Message boxes are answered
// without being shown; other dialogs are shown, and their action runs inside
// their modal loop once they are on screen. The window of RunWhileWorking is
// left alone.

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/string.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

class wxWindow;
class wxTextCtrl;

namespace gui {

// Processes events until done() holds or timeoutMs passes. Returns done().
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// Processes events for ms milliseconds.
void Pump(int ms);
// Processes the events waiting now, and idle time once.
void Settle();

// Finds a descendant (or the window itself) by id.
template <typename T>
T* Find(wxWindow* parent, int id)
{
    return dynamic_cast<T*>(wxWindow::FindWindowById(id, parent));
}

// Sends the events a user's action sends.
void Click(wxWindow* button);                        // button, check box (toggles), hyperlink
void Type(wxTextCtrl* field, const wxString& text);  // replaces the text, sends wxEVT_TEXT
void Select(wxWindow* list, int line);  // list box or site list: selects, sends the event

// Gives the keyboard to window's top-level window, as X does to the window in front.
void GiveKeyboard(wxWindow* window);
// A key pressed and released as GTK gets it from the keyboard, in the window
// of control, to whatever has the focus there. key is a GDK key value
// (GDK_KEY_Tab); modifiers a GdkModifierType (GDK_SHIFT_MASK).
void Press(wxWindow* control, unsigned key, unsigned modifiers = 0);
// Whether the keyboard focus is on control or inside it, within timeoutMs.
bool FocusOn(wxWindow* control, int timeoutMs = 1000);

struct SeenMessage {
    wxString Caption;
    wxString Text;
};

class ModalScript : public wxModalDialogHook {
public:
    using Action = std::function<void(wxDialog*)>;

    ModalScript();
    ~ModalScript() override;

    // Answers the next message box with answer (wxID_OK, wxID_YES, ...).
    ModalScript& Answer(int answer);
    // Runs action on the next other dialog once it is shown. The action ends
    // the dialog itself (by clicking, or EndModal).
    ModalScript& Then(Action action);
    // Lets the next message box show for real, as the toolkit draws it, and
    // runs action inside its loop. The action ends it with EndMessageBox.
    ModalScript& Shown(Action action);

    const std::vector<SeenMessage>& Messages() const { return Seen; }
    // The texts of the message boxes seen, each expected under the caption "Message".
    std::vector<wxString> MessageTexts() const;
    std::vector<wxString> Titles() const { return DialogTitles; }
    bool Done() const { return Steps.empty(); }
    // Dialogs that came with no step queued; they were cancelled.
    int Unexpected() const { return Surprises; }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    struct Step {
        bool IsAnswer;
        int Answer;
        Action Run;
        bool ShowMessage = false;
    };
    std::deque<Step> Steps;
    std::vector<SeenMessage> Seen;
    std::vector<wxString> DialogTitles;
    int Surprises = 0;
    std::set<wxDialog*> Live;
};

// A toolkit message box let through by ModalScript::Shown: whether it is on
// screen, and ending it as its OK button would.
bool MessageBoxOnScreen(wxDialog* box);
void EndMessageBox(wxDialog* box);

// Saves a picture of the whole screen, for looking at by hand.
void Screenshot(const std::string& name);

}  // namespace gui
