/*
 * Drives the password prompt as a user would, through real GTK controls, and checks what it shows,
 * accepts, refuses and writes to a working database. A test fills an AppPasswordDTX with Dtx() and
 * hands it to Prompt(), which queues the user's actions as a script step and then blocks in
 * ShowModal() while that step runs. A step that makes the prompt open a second dialog must queue
 * the answer before the click that opens it. What the prompt hands back lands in Out, and error
 * notices are collected in ErrorShown. TearDown() fails the test when a queued step was not used
 * or an unexpected dialog appeared.
 */
#include "AppPassword.h"
#include "GuiHarness.h"
#include "WorkingDatabase.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The message as one line: the dialog wraps it into lines of a readable width.
wxString Unwrapped(wxString text)
{
    text.Replace("\n", " ");
    return text;
}

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Differs from wxID_OK and wxID_CANCEL, so a result of 4242 can only come from Prompt() closing a
// dialog that was still modal.
constexpr int kLeftOpen = 4242;  // the user action did not end the prompt

// A row has two text fields, one hiding what is typed and one showing it, and the prompt displays
// one of the two at a time. Tests that compare lists of these ids therefore also check which kind
// is on screen.
constexpr int kRow1Masked = AppPassword::ID_ROW1_MASKED;
constexpr int kRow1Plain = AppPassword::ID_ROW1_PLAIN;
constexpr int kRow2Masked = AppPassword::ID_ROW2_MASKED;
constexpr int kRow2Plain = AppPassword::ID_ROW2_PLAIN;
constexpr int kRow3Masked = AppPassword::ID_ROW3_MASKED;
constexpr int kRow3Plain = AppPassword::ID_ROW3_PLAIN;

// Also used on fields that are hidden at the time, for instance to read the plain field's colour
// while the masked one is on screen.
wxTextCtrl* Field(wxWindow* dialog, int id)
{
    return gui::Find<wxTextCtrl>(dialog, id);
}

// The button exists in the modes that do not offer it too, only hidden, so callers can ask
// IsShown() in any mode.
wxButton* ChangeButton(wxWindow* dialog)
{
    return gui::Find<wxButton>(dialog, AppPassword::ID_CHANGE_PASSWORD);
}

wxButton* OkButton(wxWindow* dialog)
{
    return gui::Find<wxButton>(dialog, wxID_OK);
}

// Texts of the visible static labels, in the order of the dialog's child list. The tests match
// them with ElementsAre, so a change in that order fails them just as a changed text does.
std::vector<wxString> ShownLabels(wxWindow* dialog)
{
    std::vector<wxString> labels;
    for (wxWindow* child : dialog->GetChildren()) {
        // The cast keeps buttons and the check box out, although they have labels too.
        if (dynamic_cast<wxStaticText*>(child) != nullptr && child->IsShown()) {
            wxString label = child->GetLabel();
            label.Replace("\n", " ");  // where a long text was wrapped
            labels.push_back(label);
        }
    }
    return labels;
}

// Ids of the visible text fields in child-list order. A row that showed both its masked and its
// plain field would add two ids and fail the comparison.
std::vector<int> ShownFields(wxWindow* dialog)
{
    std::vector<int> ids;
    for (wxWindow* child : dialog->GetChildren()) {
        if (dynamic_cast<wxTextCtrl*>(child) != nullptr && child->IsShown()) {
            ids.push_back(child->GetId());
        }
    }
    return ids;
}

// Whether, once the dialog has been on screen for a moment, every control it shows
// lies inside it and no label is cut (the toolkit applies a new font only when it
// draws). Text fields are left out: their height varies with their state.
bool ShowsEverythingWhole(wxWindow* dialog)
{
    gui::Pump(200);
    const wxRect inside(dialog->GetClientSize());
    bool whole = true;
    for (wxWindow* child : dialog->GetChildren()) {
        if (!child->IsShown()) {
            continue;
        }
        // Drops the cached best size, which may have been measured before the font was applied;
        // without this the check could compare against a stale size.
        child->InvalidateBestSize();
        const wxSize need = child->GetBestSize();
        // A text field skips the comparison with its best size but must still lie inside the
        // client area, which the next test checks for it as for the others.
        const bool cut = dynamic_cast<wxTextCtrl*>(child) == nullptr &&
                         (child->GetSize().x < need.x || child->GetSize().y < need.y);
        if (cut || !inside.Contains(child->GetRect())) {
            // A non-fatal failure, so the loop goes on and names every control that does not fit,
            // not just the first.
            ADD_FAILURE() << "not whole: " << child->GetLabel();
            whole = false;
        }
    }
    return whole;
}

// Presses and releases Return in field through GTK's own key handling, as a
// keyboard would, and leaves the events that follow unhandled.
void PressReturn(wxWindow* field)
{
    // The key event is delivered to the top-level window, which passes it on to the widget holding
    // the focus, so the focus has to be set first.
    field->SetFocus();
    GtkWidget* top = wxGetTopLevelParent(field)->GetHandle();
    GdkDisplay* display = gtk_widget_get_display(top);
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    // GDK allocates the array, which is why it is given back with g_free() at the end.
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), GDK_KEY_Return, &keys,
                                      &count);
    for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        // gdk_event_free() releases the event's window, so the event needs a reference of its own;
        // without it the dialog's window would lose one at each key.
        event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(top)));
        event->key.time = GDK_CURRENT_TIME;
        event->key.keyval = GDK_KEY_Return;
        // The count is tested before the array is read, because a keymap without an entry for
        // Return gives no array at all; the fixed code then stands in.
        event->key.hardware_keycode = count > 0 ? keys[0].keycode : 36;
        gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
        // Handles the event before returning, so whatever the prompt does directly in its key
        // handler is done by the next line. Work put off to a timer or to idle time is not.
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
    g_free(keys);
}

// Signal handler for "draw"; the pointer passed at connection is the int to increment.
gboolean CountDraw(GtkWidget*, cairo_t*, gpointer draws)
{
    ++*static_cast<int*>(draws);
    // FALSE lets the signal go on to other handlers; TRUE would stop it.
    return FALSE;
}

// Fixture with a visible owner window and a database whose parameters row holds the password
// "old". Tests that check for an untouched database compare with that value or with one they set
// themselves.
class AppPasswordPrompt : public ::testing::Test {
protected:
    void SetUp() override
    {
        Owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(600, 500), wxSize(300, 200));
        Owner->Show();
        Db.Open();
        ParametersText row;
        row.ApplicationPassword = "old";
        row.DisplayPasswordMessage = "OuiAfficher";
        Db.InsertParameters(row);
    }

    void TearDown() override
    {
        // Checked here so that it holds for each test: no dialog came up without a queued step,
        // and no queued step was left over because its dialog never appeared.
        EXPECT_EQ(Script.Unexpected(), 0);
        EXPECT_TRUE(Script.Done());
        // A wxFrame is deleted later, from the event loop, so events are pumped for a moment to
        // let that happen before the next test makes its own owner.
        Owner->Destroy();
        gui::Pump(20);
    }

    // The stored password is what the prompt compares with and is set apart from the database row,
    // so a test can use "secret" here while the row says "old". The DTX points at the fixture's
    // database and does not own it.
    AppPasswordDTX Dtx(int mode, const wxString& stored, const wxString& title = "Clavorium")
    {
        AppPasswordDTX dtx;
        dtx.Font = wxFont(wxFontInfo(13));
        dtx.Database = &Db;
        dtx.Mode = mode;
        dtx.StoredPassword = stored;
        dtx.Title = title;
        return dtx;
    }

    // Shows the prompt and lets user act on it while it is modal.
    int Prompt(const AppPasswordDTX& in, const std::function<void(wxDialog*)>& user)
    {
        // Queued before ShowModal(), which does not return until the dialog ends. Capturing user
        // by reference is enough, since the step runs inside that call.
        Script.Then([&user](wxDialog* dialog) {
            user(dialog);
            // The actions may already have ended the prompt through OK or Cancel. Calling
            // EndModal() again would break its precondition and replace the result the test wants
            // to see.
            if (dialog->IsModal()) {
                dialog->EndModal(kLeftOpen);
            }
        });
        AppPassword dialog(Owner);
        dialog.SetDTX(in);
        const int result = dialog.ShowModal();
        // Read after a refusal or a cancel as well, so tests can check that the data then still
        // carries the mode it came in with.
        Out = dialog.GetDTX();
        return result;
    }

    // Queues the answer to the next PasswordError, keeping what it showed.
    void CatchPasswordError()
    {
        // Has to be called before the click on OK: the notice is modal and opens inside that
        // click, which returns only once the notice is closed.
        Script.Then([this](wxDialog* dialog) {
            auto* label = gui::Find<wxStaticText>(dialog, wxID_STATIC);
            ErrorShown.push_back(Unwrapped(label->GetLabel()));
            EXPECT_EQ(label->GetForegroundColour(), wxColour(255, 0, 0));
            EXPECT_EQ(dialog->GetTitle(), "");
            EXPECT_EQ(dialog->GetId(), PasswordError::ID);
            EXPECT_TRUE(ShowsEverythingWhole(dialog));
            gui::Click(gui::Find<wxButton>(dialog, PasswordError::ID_OK_BUTTON));
        });
    }

    // Needs a parameters row, as SetUp() inserts one; the result is dereferenced without a check.
    // The test with an empty database asks has_value() instead.
    wxString StoredInDatabase() { return Db.ReadParameters()->ApplicationPassword; }

    // Deleted by wxWidgets after Destroy(), never with delete.
    wxFrame* Owner = nullptr;
    WorkingDatabase Db;
    gui::ModalScript Script;
    // The data of the latest prompt; the next call of Prompt() replaces it.
    AppPasswordDTX Out;
    // Grows with each notice caught, so tests that loop over cases clear it before the prompt.
    std::vector<wxString> ErrorShown;
};

// Title goes in and ExpectedTitle must come out. They differ in define mode, where "Clavorium -
// Define your password" is shown as "Define your password"; in the other two modes the title stays
// whole.
struct LayoutCase {
    int Mode;
    const char* Title;
    const char* ExpectedTitle;
    std::vector<wxString> Labels;
    std::vector<int> Fields;
    bool ChangeShown;
    const char* Shot;
};

TEST_F(AppPasswordPrompt, EachModeShowsItsRowsAndTitle)
{
    const LayoutCase cases[] = {
        {AppPasswordDTX::DefineMode,
         "Clavorium - Define your password",
         "Define your password",
         // What the password is, said where it is chosen.
         {"This password opens Clavorium and its data file. Nobody can recover it if it is "
          "forgotten: write it down and keep it somewhere safe.",
          "Enter password", "Reenter password"},
         {kRow2Masked, kRow3Masked},
         false,
         "define-mode"},
        {AppPasswordDTX::StartupMode,
         "Clavorium - Password",
         "Clavorium - Password",
         {"Password"},
         {kRow2Masked},
         true,
         "startup-mode"},
        // Knowing the reference file's password gives no right to change this one.
        {AppPasswordDTX::ReferenceMode,
         "Reference folder password",
         "Reference folder password",
         {"Password"},
         {kRow2Masked},
         false,
         "reference-mode"},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.Shot);
        const int result = Prompt(Dtx(c.Mode, "old", c.Title), [&](wxDialog* d) {
            EXPECT_EQ(d->GetTitle(), c.ExpectedTitle);
            EXPECT_THAT(ShownLabels(d), ElementsAreArray(c.Labels));
            EXPECT_THAT(ShownFields(d), ElementsAreArray(c.Fields));
            EXPECT_EQ(ChangeButton(d)->IsShown(), c.ChangeShown);
            // With a stored password of "old" and nothing typed yet, OK starts disabled in all
            // three modes.
            EXPECT_FALSE(OkButton(d)->IsEnabled());
            EXPECT_FALSE(gui::Find<wxCheckBox>(d, AppPassword::ID_SHOW_CHARACTERS)->GetValue());
            EXPECT_EQ(Field(d, kRow2Masked)->GetFont().GetPointSize(), 13);
            EXPECT_TRUE(Field(d, kRow2Masked)->HasFlag(wxTE_PASSWORD));
            EXPECT_EQ(Field(d, kRow2Masked)->GetBackgroundColour(), wxColour(202, 255, 149));
            EXPECT_EQ(Field(d, kRow2Plain)->GetBackgroundColour(), wxColour(128, 255, 255));
            EXPECT_TRUE(ShowsEverythingWhole(d));
            gui::Screenshot(c.Shot);
            // Ends the prompt by its own button, so the result is wxID_CANCEL and not the
            // kLeftOpen that Prompt() would give.
            gui::Click(gui::Find<wxButton>(d, wxID_CANCEL));
        });
        EXPECT_EQ(result, wxID_CANCEL);
    }
}

// When a password is entered, the first change to the field enables OK for good, even if the text
// is deleted again. Where a new password is chosen the rule is different: an emptied field
// disables OK.
TEST_F(AppPasswordPrompt, TypingEnablesOkAndDeletingLeavesItEnabled)
{
    Prompt(Dtx(AppPasswordDTX::StartupMode, "old"), [](wxDialog* d) {
        gui::Type(Field(d, kRow2Masked), "x");
        EXPECT_TRUE(OkButton(d)->IsEnabled());
        gui::Type(Field(d, kRow2Masked), "");
        EXPECT_TRUE(OkButton(d)->IsEnabled());
    });
}

struct DefineCase {
    const char* Entered;
    const char* Repeated;
    bool Accepted;
};

// The comparison is exact, so "abc" and "abc " do not match. A refusal empties both rows, leaves
// the prompt open and writes nothing.
TEST_F(AppPasswordPrompt, DefineAcceptsOnlyTwoEqualEntries)
{
    const DefineCase cases[] = {
        {"abc", "abc", true},
        {"abc", "abd", false},
        {"abc", "abc ", false},
    };
    for (const DefineCase& c : cases) {
        SCOPED_TRACE(wxString::Format("'%s' '%s'", c.Entered, c.Repeated));
        // Reset for each case, so that "before" afterwards proves that nothing was written, even
        // though the first case stored "abc".
        Db.SetApplicationPassword("before");
        // The script keeps the messages of all earlier cases, so only those past this count belong
        // to the current one.
        const size_t messagesBefore = Script.Messages().size();
        const int result = Prompt(Dtx(AppPasswordDTX::DefineMode, ""), [&](wxDialog* d) {
            gui::Type(Field(d, kRow2Masked), "x");  // so that OK is enabled even for empty entries
            gui::Type(Field(d, kRow2Masked), c.Entered);
            gui::Type(Field(d, kRow3Masked), c.Repeated);
            if (!c.Accepted) {
                Script.Answer(wxID_OK);
            }
            gui::Click(OkButton(d));
            if (!c.Accepted) {
                EXPECT_TRUE(d->IsModal());
                EXPECT_EQ(Field(d, kRow2Masked)->GetValue(), "");
                EXPECT_EQ(Field(d, kRow3Masked)->GetValue(), "");
            }
        });
        const std::vector<gui::SeenMessage> messages(Script.Messages().begin() + messagesBefore,
                                                     Script.Messages().end());
        if (c.Accepted) {
            EXPECT_EQ(result, wxID_OK);
            EXPECT_EQ(Out.StoredPassword, c.Entered);
            EXPECT_EQ(Out.Mode, AppPasswordDTX::DefineMode);
            EXPECT_EQ(StoredInDatabase(), c.Entered);
            EXPECT_TRUE(messages.empty());
        } else {
            EXPECT_EQ(result, kLeftOpen);
            EXPECT_EQ(StoredInDatabase(), "before");
            // Fatal, unlike its neighbours, because the next lines read messages[0].
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].Caption, "Message");
            EXPECT_EQ(messages[0].Text, "The two passwords must be identical");
        }
    }
}

// A file without a password is never written, so no new password may be empty.
TEST_F(AppPasswordPrompt, ANewPasswordCannotBeEmpty)
{
    for (const bool change : {false, true}) {
        SCOPED_TRACE(change ? "change" : "define");
        const int result =
            Prompt(Dtx(change ? AppPasswordDTX::StartupMode : AppPasswordDTX::DefineMode, "old"),
                   [change](wxDialog* d) {
                       if (change) {
                           gui::Click(ChangeButton(d));
                           gui::Type(Field(d, kRow1Masked), "old");
                       }
                       // Text is typed and then removed, so the new-password field has had a
                       // change event and is still empty. OK has to be disabled by the field's
                       // content, not merely by its never having been touched.
                       gui::Type(Field(d, kRow2Masked), "x");
                       gui::Type(Field(d, kRow3Masked), "");
                       gui::Type(Field(d, kRow2Masked), "");
                       EXPECT_FALSE(OkButton(d)->IsEnabled());
                       gui::Type(Field(d, kRow3Masked), "y");  // the repeat alone
                       EXPECT_FALSE(OkButton(d)->IsEnabled());
                       // A click on the disabled button must have no effect, so Prompt() finds the
                       // dialog still modal and reports kLeftOpen.
                       gui::Click(OkButton(d));
                   });
        EXPECT_EQ(result, kLeftOpen);
        EXPECT_EQ(StoredInDatabase(), "old");
    }
}

// With an empty stored password OK is enabled from the start, and the empty field matches, so one
// click opens.
TEST_F(AppPasswordPrompt, AnEmptyStoredPasswordOpensWithNothingTyped)
{
    EXPECT_EQ(Prompt(Dtx(AppPasswordDTX::StartupMode, ""),
                     [](wxDialog* d) {
                         EXPECT_TRUE(OkButton(d)->IsEnabled());
                         gui::Click(OkButton(d));
                     }),
              wxID_OK);
}

// Defining a password succeeds when there is no row to update and creates none. The password then
// comes back only in StoredPassword, and storing it is left to the caller.
TEST_F(AppPasswordPrompt, DefineAtFirstStartNeedsNoParametersRow)
{
    WorkingDatabase empty;
    empty.Open();
    AppPasswordDTX in = Dtx(AppPasswordDTX::DefineMode, "");
    in.Database = &empty;
    const int result = Prompt(in, [](wxDialog* d) {
        gui::Type(Field(d, kRow2Masked), "first");
        gui::Type(Field(d, kRow3Masked), "first");
        gui::Click(OkButton(d));
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(Out.StoredPassword, "first");
    EXPECT_FALSE(empty.ReadParameters().has_value());
}

struct EnterCase {
    const char* Stored;
    const char* Typed;
};

// Spaces at the end and upper case count: "secret" does not open "secret ", nor does it open
// "Secret". All four cases run in both modes that ask for an existing password.
TEST_F(AppPasswordPrompt, EnterRefusesAnyButTheExactPasswordAndStaysOpen)
{
    const EnterCase wrong[] = {
        {"secret ", "secret"},
        {"secret", "secret "},
        {"Secret", "secret"},
        {"secret", ""},
    };
    for (const int mode : {AppPasswordDTX::StartupMode, AppPasswordDTX::ReferenceMode}) {
        for (const EnterCase& c : wrong) {
            SCOPED_TRACE(wxString::Format("mode %d '%s' '%s'", mode, c.Stored, c.Typed));
            ErrorShown.clear();
            const int result = Prompt(Dtx(mode, c.Stored), [&](wxDialog* d) {
                // Enables OK first, so that the case with an empty entry can be submitted at all.
                gui::Type(Field(d, kRow2Masked), "x");
                gui::Type(Field(d, kRow2Masked), c.Typed);
                CatchPasswordError();
                gui::Click(OkButton(d));
                EXPECT_TRUE(d->IsModal());
                EXPECT_EQ(Field(d, kRow2Masked)->GetValue(), "");
                // The refusal empties the field but leaves OK enabled, in line with the rule that
                // deleting text does not disable it.
                EXPECT_TRUE(OkButton(d)->IsEnabled());

                // Unlimited attempts: the right one still gets in.
                gui::Type(Field(d, kRow2Masked), c.Stored);
                gui::Click(OkButton(d));
            });
            EXPECT_EQ(result, wxID_OK);
            EXPECT_THAT(ErrorShown, ElementsAre(WrongPasswordMessage()));
            EXPECT_EQ(Out.Mode, mode);
            EXPECT_EQ(Out.StoredPassword, c.Stored);
        }
    }
    // Neither the refusals nor the accepted entries write to the database, although the passwords
    // accepted here differ from its "old".
    EXPECT_EQ(StoredInDatabase(), "old");
}

TEST_F(AppPasswordPrompt, PasswordErrorLooksRightAndEscapeCancelsIt)
{
    Script.Then([](wxDialog* d) {
        EXPECT_TRUE(ShowsEverythingWhole(d));
        gui::Screenshot("password-error");
        // Sent as wxEVT_CHAR_HOOK straight to the dialog, which is the event wxDialog watches for
        // Escape; no real key press or focus is needed.
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        d->GetEventHandler()->ProcessEvent(escape);
    });
    PasswordErrorDTX dtx;
    dtx.Font = wxFont(wxFontInfo(13));
    dtx.ErrorText = "Password error";
    PasswordError dialog(Owner);
    dialog.SetDTX(dtx);
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_FALSE(dialog.HasFlag(wxCAPTION));
    EXPECT_EQ(gui::Find<wxStaticText>(&dialog, wxID_STATIC)->GetFont().GetPointSize(), 13);
}

// Pressing the change button turns the single row into three and drops what was typed, since row 2
// now takes the new password instead of the current one. The button stays visible but is disabled.
TEST_F(AppPasswordPrompt, ChangePasswordShowsThreeEmptyRows)
{
    Prompt(Dtx(AppPasswordDTX::StartupMode, "old"), [](wxDialog* d) {
        gui::Type(Field(d, kRow2Masked), "typed before");
        gui::Click(ChangeButton(d));
        EXPECT_FALSE(ChangeButton(d)->IsEnabled());
        EXPECT_THAT(ShownLabels(d), ElementsAre("Current password", "Enter the new password",
                                                "Reenter the new password"));
        EXPECT_THAT(ShownFields(d), ElementsAre(kRow1Masked, kRow2Masked, kRow3Masked));
        EXPECT_EQ(Field(d, kRow2Masked)->GetValue(), "");
        EXPECT_TRUE(ShowsEverythingWhole(d));
        gui::Screenshot("change-password");
    });
}

// OK follows row 2 alone: with "old" in row 1 and "new" in row 3 it is still disabled, and it
// becomes enabled when row 2 is filled.
TEST_F(AppPasswordPrompt, ChangePasswordOkWaitsForTheNewPassword)
{
    Prompt(Dtx(AppPasswordDTX::StartupMode, "old"), [](wxDialog* d) {
        gui::Click(ChangeButton(d));
        gui::Type(Field(d, kRow1Masked), "old");
        EXPECT_FALSE(OkButton(d)->IsEnabled());
        gui::Type(Field(d, kRow3Masked), "new");
        EXPECT_FALSE(OkButton(d)->IsEnabled());
        gui::Type(Field(d, kRow2Masked), "new");
        EXPECT_TRUE(OkButton(d)->IsEnabled());
    });
}

// The Row fields give what the masked fields hold after a refusal; the accepted case does not read
// them, as its prompt has ended.
struct ChangeCase {
    const char* Current;
    const char* New;
    const char* Repeat;
    const char* Error;  // nullptr: accepted
    const char* Row1After;
    const char* Row2After;
    const char* Row3After;
};

// A wrong current password leaves all three rows as typed. Two new passwords that differ empty
// rows 2 and 3 but keep the current one, so "old", "new", "other" ends as "old" and two empty
// fields.
TEST_F(AppPasswordPrompt, ChangePasswordChecksCurrentThenRepeat)
{
    // Kept in a named string because the cases store pointers into it; a temporary would be gone
    // before the loop reads them.
    const std::string wrongCurrent = WrongCurrentPasswordMessage().utf8_string();
    const ChangeCase cases[] = {
        {"old", "new", "new", nullptr, "", "", ""},
        {"bad", "new", "new", wrongCurrent.c_str(), "bad", "new", "new"},
        {"old ", "new", "new", wrongCurrent.c_str(), "old ", "new", "new"},
        {"old", "new", "other", "The two passwords must be identical", "old", "", ""},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(wxString::Format("%s %s %s", c.Current, c.New, c.Repeat));
        // The accepted case writes "new", so the row is put back before each case.
        Db.SetApplicationPassword("old");
        ErrorShown.clear();
        const int result = Prompt(Dtx(AppPasswordDTX::StartupMode, "old"), [&](wxDialog* d) {
            gui::Click(ChangeButton(d));
            gui::Type(Field(d, kRow1Masked), c.Current);
            gui::Type(Field(d, kRow2Masked), c.New);
            gui::Type(Field(d, kRow3Masked), c.Repeat);
            if (c.Error != nullptr) {
                CatchPasswordError();
            }
            gui::Click(OkButton(d));
            if (c.Error != nullptr) {
                EXPECT_TRUE(d->IsModal());
                EXPECT_EQ(Field(d, kRow1Masked)->GetValue(), c.Row1After);
                EXPECT_EQ(Field(d, kRow2Masked)->GetValue(), c.Row2After);
                EXPECT_EQ(Field(d, kRow3Masked)->GetValue(), c.Row3After);
            }
        });
        if (c.Error == nullptr) {
            EXPECT_EQ(result, wxID_OK);
            // An accepted change is reported as ChangeMode although the prompt was opened in
            // StartupMode, which lets the caller tell it from a plain entry. After a refusal the
            // mode is still StartupMode.
            EXPECT_EQ(Out.Mode, AppPasswordDTX::ChangeMode);
            EXPECT_EQ(Out.StoredPassword, "new");
            EXPECT_EQ(StoredInDatabase(), "new");
            EXPECT_THAT(ErrorShown, IsEmpty());
        } else {
            EXPECT_EQ(result, kLeftOpen);
            EXPECT_EQ(Out.Mode, AppPasswordDTX::StartupMode);
            EXPECT_EQ(StoredInDatabase(), "old");
            EXPECT_THAT(ErrorShown, ElementsAre(c.Error));
        }
    }
}

// ChangeFirst presses the change button before the characters are shown, which gives the three-row
// layout.
struct ShowCase {
    int Mode;
    bool ChangeFirst;
    std::vector<wxString> Labels;
    std::vector<int> Fields;
    bool ChangeShown;
    const char* Shot;
};

// Showing the characters swaps each visible masked field for its plain twin, which starts empty
// instead of taking over the text. In define mode the labels change as well: "Enter password"
// becomes "Enter A password".
TEST_F(AppPasswordPrompt, ShowCharactersSwapsToEmptyPlainFields)
{
    const ShowCase cases[] = {
        {AppPasswordDTX::DefineMode,
         false,
         {"This password opens Clavorium and its data file. Nobody can recover it if it is "
          "forgotten: write it down and keep it somewhere safe.",
          "Enter A password", "Reenter the password"},
         {kRow2Plain, kRow3Plain},
         false,
         "show-define"},
        {AppPasswordDTX::StartupMode, false, {"Password"}, {kRow2Plain}, true, "show-startup"},
        {AppPasswordDTX::StartupMode,
         true,
         {"Current password", "Enter the new password", "Reenter the new password"},
         {kRow1Plain, kRow2Plain, kRow3Plain},
         true,
         "show-change"},
    };
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(c.Shot);
        Prompt(Dtx(c.Mode, "old"), [&](wxDialog* d) {
            if (c.ChangeFirst) {
                gui::Click(ChangeButton(d));
            }
            gui::Type(Field(d, kRow2Masked), "masked");
            gui::Click(gui::Find<wxCheckBox>(d, AppPassword::ID_SHOW_CHARACTERS));
            EXPECT_THAT(ShownLabels(d), ElementsAreArray(c.Labels));
            EXPECT_THAT(ShownFields(d), ElementsAreArray(c.Fields));
            EXPECT_EQ(Field(d, kRow2Plain)->GetValue(), "");
            // In the change layout the button is disabled but still visible, hence true for that
            // case too.
            EXPECT_EQ(ChangeButton(d)->IsShown(), c.ChangeShown);
            gui::Type(Field(d, kRow2Plain), "plain");
            EXPECT_TRUE(ShowsEverythingWhole(d));
            gui::Screenshot(c.Shot);
        });
    }
}

TEST_F(AppPasswordPrompt, RowValueIsWhatWasLastTypedInEitherField)
{
    // The masked text still counts after the plain field is shown empty.
    int result = Prompt(Dtx(AppPasswordDTX::StartupMode, "secret"), [](wxDialog* d) {
        gui::Type(Field(d, kRow2Masked), "secret");
        gui::Click(gui::Find<wxCheckBox>(d, AppPassword::ID_SHOW_CHARACTERS));
        gui::Click(OkButton(d));
    });
    EXPECT_EQ(result, wxID_OK);

    // Switching back shows the masked field with its old text, but the plain text counts.
    result = Prompt(Dtx(AppPasswordDTX::StartupMode, "secret"), [this](wxDialog* d) {
        auto* show = gui::Find<wxCheckBox>(d, AppPassword::ID_SHOW_CHARACTERS);
        gui::Type(Field(d, kRow2Masked), "secret");
        gui::Click(show);
        gui::Type(Field(d, kRow2Plain), "other");
        gui::Click(show);
        EXPECT_THAT(ShownFields(d), ElementsAre(kRow2Masked));
        // The field on screen reads "secret", the right password, yet OK refuses it because
        // "other" was typed later in the plain field.
        EXPECT_EQ(Field(d, kRow2Masked)->GetValue(), "secret");
        CatchPasswordError();
        gui::Click(OkButton(d));
    });
    EXPECT_EQ(result, kLeftOpen);
    EXPECT_THAT(ErrorShown, ElementsAre(WrongPasswordMessage()));
}

// Expected is wxID_OK where Return must end the prompt, and kLeftOpen where OK is disabled because
// nothing was typed.
struct ReturnCase {
    const char* Name;
    int Mode;
    std::vector<std::pair<int, wxString>> Typed;  // field and text
    int Expected;
};

// Adds parameters to the existing fixture, so these cases share its database, owner window and
// script.
class ReturnAtThePrompt : public AppPasswordPrompt,
                          public ::testing::WithParamInterface<ReturnCase> {};

// GTK presses the default button 250 ms after Return, to show it pressed: the
// prompt must not wait for that, so it ends within the key's own handling.
TEST_P(ReturnAtThePrompt, PressesOkAtOnceWhereOkIsEnabled)
{
    const ReturnCase& c = GetParam();
    const int result = Prompt(Dtx(c.Mode, "old"), [&c](wxDialog* d) {
        for (const auto& [id, text] : c.Typed) {
            gui::Type(Field(d, id), text);
        }
        // Prompt() looks at IsModal() right after this call without handling further events. A
        // prompt that waited for GTK's delayed button press would still be modal then and give
        // kLeftOpen.
        PressReturn(Field(d, kRow2Masked));
    });
    EXPECT_EQ(result, c.Expected);
}

// The cases cover both sides of the rule in startup and in define mode: a valid entry ends the
// prompt, an untouched one does not.
INSTANTIATE_TEST_SUITE_P(
    Modes, ReturnAtThePrompt,
    ::testing::Values(
        ReturnCase{"RightPassword", AppPasswordDTX::StartupMode, {{kRow2Masked, "old"}}, wxID_OK},
        ReturnCase{"NothingTyped", AppPasswordDTX::StartupMode, {}, kLeftOpen},
        ReturnCase{"DefinedTwice",
                   AppPasswordDTX::DefineMode,
                   {{kRow2Masked, "new"}, {kRow3Masked, "new"}},
                   wxID_OK},
        ReturnCase{"DefinedOnce", AppPasswordDTX::DefineMode, {}, kLeftOpen}),
    [](const auto& info) { return std::string(info.param.Name); });

// A prompt left alone draws nothing: measuring it again after each draw once
// made it draw its whole window at every frame.
TEST_F(AppPasswordPrompt, LeftAloneItStopsDrawing)
{
    // The blinking cursor is GTK's own drawing.
    GtkSettings* settings = gtk_settings_get_default();
    // The setting belongs to the whole process, so its value is kept and put back at the end for
    // the tests that follow.
    gboolean blinks = TRUE;
    g_object_get(settings, "gtk-cursor-blink", &blinks, nullptr);
    g_object_set(settings, "gtk-cursor-blink", FALSE, nullptr);
    for (const int mode : {AppPasswordDTX::DefineMode, AppPasswordDTX::StartupMode}) {
        SCOPED_TRACE(mode);
        Prompt(Dtx(mode, "old"), [](wxDialog* d) {
            int draws = 0;
            g_signal_connect_after(d->GetHandle(), "draw", G_CALLBACK(CountDraw), &draws);
            // Quiet once a few frames go by without a draw, however long
            // settling takes; a window that draws itself again never is.
            const bool quiet = gui::WaitUntil([&draws] {
                // The count is compared over 200 ms: going from 5 to 8 means still drawing and
                // another round, while 8 to 8 means quiet. Draws made while the window first
                // settles do no harm.
                const int before = draws;
                gui::Pump(200);
                return draws == before;
            });
            EXPECT_TRUE(quiet) << draws << " draws";
        });
    }
    g_object_set(settings, "gtk-cursor-blink", blinks, nullptr);
}

}  // namespace
