// "Type" types the login id and the password into the window the user came
// from: a GTK program of its own, whose fields are read back.
#include "Settings.h"
#include "SiteListFixture.h"

#include <wx/utils.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <tuple>

namespace {

struct PasswordCase {
    const char* Name;
    const char* Password;  // UTF-8
};

// GoogleTest finds this overload by the argument's type and shows the case's name in its messages,
// where it would otherwise dump the raw bytes of the struct.
void PrintTo(const PasswordCase& c, std::ostream* out)
{
    *out << c.Name;
}

// Runs the whole path of typing: the unlocked main window, a second program that has the focus,
// and a file in which that program reports what its fields hold.
class TypeIntoTest : public SiteListTest {
protected:
    void TearDown() override
    {
        // Target stays 0 when no program was started. The test for a positive number matters: kill
        // with 0 would signal the test's own process group, and with -1 every process it may
        // signal.
        if (Target > 0) {
            kill(Target, SIGTERM);
            // Waits for the program to end, so that it is gone before the base fixture is taken
            // down.
            waitpid(Target, nullptr, 0);
        }
        SiteListTest::TearDown();
    }

    // Unlocked on three sites, Site001's login id and password as given,
    // the field program started and focused, Site001 selected.
    Clavorium* StartWithTarget(const char* password, bool endsWithReturn = false,
                               const wxString& additional = "EmptyData",
                               const wxString& program = CLAVORIUM_TYPE_TARGET)
    {
        DataFileSnapshot s = Sites(3);
        s.Sites[1].UserId = "ann.o'neil";
        s.Sites[1].AdditionalData = additional;
        Clavorium* frame = StartUnlocked(s);
        // Set in the working database: a classic file cannot hold every character.
        SiteRecord site = *frame->Database().ReadSite("Site001");
        site.UserPassword = wxString::FromUTF8(password);
        frame->Database().OverwriteSite(site);
        // Leaves early with no program started, Target at 0 and Fields empty. A caller must
        // therefore ask TypingAvailable again and skip before it looks at the fields.
        if (!frame->TypingAvailable()) {
            return frame;
        }
        if (endsWithReturn) {
            // The script is laid down before the click that opens the settings, because a modal
            // dialog keeps that click from returning until something closes it.
            gui::ModalScript script;
            script.Then([](wxDialog* d) {
                gui::Click(gui::Find<wxWindow>(d, ID_SETTINGS_TYPE_RETURN));
                gui::Click(gui::Find<wxWindow>(d, wxID_OK));
            });
            gui::Click(gui::Find<wxWindow>(frame, ID_SETTINGS));
            EXPECT_TRUE(script.Done());
            EXPECT_TRUE(frame->Database().ReadDesktopSettings().TypeEndsWithReturn);
        }
        Fields = File("fields.txt");
        // An asynchronous start returns the process id at once, which TearDown needs to end the
        // program.
        Target = wxExecute(wxString("/usr/bin/python3 ") + program + " " + Fields,
                           wxEXEC_ASYNC | wxEXEC_NODISABLE | wxEXEC_MAKE_GROUP_LEADER);
        EXPECT_GT(Target, 0);
        // The program needs time to open its window and take the focus. Each look therefore notes
        // the focus anew, and the wait ends only when the fields file exists and a target window
        // is known.
        EXPECT_TRUE(gui::WaitUntil(
            [&] {
                frame->NoteFocus();
                return wxFileExists(Fields) && frame->GetTypeTarget() != 0;
            },
            60000));
        gui::Select(List(frame), 1);
        return frame;
    }

    // Reads the file afresh on each call, so it can be polled. It holds the login field, a line
    // end, the password field, a line end, and then "enter" once Return has arrived.
    std::string FieldsNow() { return ReadBytes(Fields); }

    wxString Fields;
    long Target = 0;
};

// The programs typed into: a GTK field, and a page in chromium read back
// through chromedriver.
struct TargetProgram {
    // Becomes part of the test's name, in which GoogleTest accepts only letters, digits and
    // underscores.
    const char* Name;
    const char* Script;
    const char* Needs;  // a program it runs; the case is skipped without it
};

const TargetProgram kGtkField{"GtkField", CLAVORIUM_TYPE_TARGET, "/usr/bin/python3"};
const TargetProgram kChromium{"Chromium", CLAVORIUM_CHROMIUM_TARGET, "/usr/bin/chromedriver"};

// Each case pairs one password with one program, so every password is tried in both.
class TypeInto : public TypeIntoTest,
                 public ::testing::WithParamInterface<std::tuple<PasswordCase, TargetProgram>> {};

TEST_P(TypeInto, TypesLoginTabAndPasswordExactly)
{
    const auto& [password, program] = GetParam();
    if (!wxFileExists(program.Needs)) {
        GTEST_SKIP() << program.Needs << " is not installed";
    }
    Clavorium* frame = StartWithTarget(password.Password, false, "EmptyData", program.Script);
    if (!frame->TypingAvailable()) {
        GTEST_SKIP() << "no XTEST on this display";
    }
    const wxString clipboardBefore = ClipboardText();
    gui::Click(gui::Find<wxWindow>(frame, ID_TYPE));
    // Typing goes on after the click has returned, and WaitUntil gives it the time to finish.
    ASSERT_TRUE(gui::WaitUntil([&] { return !frame->IsTyping(); }, 20000));
    EXPECT_EQ(frame->GetLastTypeProblem(), "");
    // The default sequence without Return: the login id, Tab to the next field, the password. No
    // "enter" follows the last line end.
    const std::string expected = std::string("ann.o'neil\n") + password.Password + "\n";
    // The end of typing only means that the keys were sent. The other program handles them and
    // writes its file in its own time, hence a second wait.
    EXPECT_TRUE(gui::WaitUntil([&] { return FieldsNow() == expected; }, 5000)) << FieldsNow();
    // The clipboard was never used, and the red box restarted as after a copy.
    EXPECT_EQ(ClipboardText(), clipboardBefore);
    EXPECT_EQ(frame->GetShutdownCountdown(), 25);
}

// Four passwords times two programs make eight tests, with names such as Ascii_GtkField.
INSTANTIATE_TEST_SUITE_P(
    Passwords, TypeInto,
    ::testing::Combine(
        ::testing::Values(PasswordCase{"Ascii", "Passw0rd!"},
                          PasswordCase{"QuotesBackslashSpace", "a'b\"c\\ d e"},
                          PasswordCase{"Accents", "\xE2\x82\xAC \xC3\xBC \xC3\xAE \xC5\x9B"},
                          // Runic and a musical sign: on no keyboard layout.
                          PasswordCase{"OnNoLayout", "\xE1\x9A\xA0x\xF0\x9D\x84\x9E"}),
        ::testing::Values(kGtkField, kChromium)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).Name) + "_" + std::get<1>(info.param).Name;
    });

TEST_F(TypeIntoTest, EndsWithReturnWhenTheSettingSaysSo)
{
    Clavorium* frame = StartWithTarget("pw1", true);
    if (!frame->TypingAvailable()) {
        GTEST_SKIP() << "no XTEST on this display";
    }
    gui::Click(gui::Find<wxWindow>(frame, ID_TYPE));
    ASSERT_TRUE(gui::WaitUntil([&] { return !frame->IsTyping(); }, 20000));
    EXPECT_TRUE(gui::WaitUntil([&] { return FieldsNow() == "ann.o'neil\npw1\nenter"; }, 5000))
        << FieldsNow();
}

TEST_F(TypeIntoTest, FollowsTheSitesOwnSequence)
{
    // The Type line in the site's additional data takes the place of the default sequence. It has
    // no {login}, so the first field stays empty, and {enter} presses Return although the setting
    // is off.
    Clavorium* frame = StartWithTarget("pw1", false, "Notes\nType: {tab}{password}{enter}");
    if (!frame->TypingAvailable()) {
        GTEST_SKIP() << "no XTEST on this display";
    }
    gui::Click(gui::Find<wxWindow>(frame, ID_TYPE));
    ASSERT_TRUE(gui::WaitUntil([&] { return !frame->IsTyping(); }, 20000));
    EXPECT_TRUE(gui::WaitUntil([&] { return FieldsNow() == "\npw1\nenter"; }, 5000)) << FieldsNow();
}

// What happens during the count-down before typing.
struct StopCase {
    const char* Name;
    // Acts on the display through the test's own connection, as another program or the user would.
    std::function<void(Display*)> During;
    // The exact text GetLastTypeProblem has to give afterwards.
    const char* Problem;
};

void PrintTo(const StopCase& c, std::ostream* out)
{
    *out << c.Name;
}

class TypeStopped : public TypeIntoTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(TypeStopped, TypesNothing)
{
    Clavorium* frame = StartWithTarget("pw1");
    if (!frame->TypingAvailable()) {
        GTEST_SKIP() << "no XTEST on this display";
    }
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    gui::Click(gui::Find<wxWindow>(frame, ID_TYPE));
    // The act must fall within the count-down: earlier there is nothing to stop, later the keys
    // may already be out.
    ASSERT_TRUE(gui::WaitUntil([&] { return frame->TypeCountingDown(); }, 5000));
    GetParam().During(display);
    // Xlib buffers requests. XSync sends them and waits until the server has handled them, so the
    // act takes effect now and not at some later call.
    XSync(display, False);
    ASSERT_TRUE(gui::WaitUntil([&] { return !frame->IsTyping(); }, 10000));
    // Let go of whatever the case holds.
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Shift_L), False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    EXPECT_EQ(frame->GetLastTypeProblem(), GetParam().Problem);
    // Two empty fields, each with its line end: not even the login id was typed.
    EXPECT_EQ(FieldsNow(), "\n\n");
}

INSTANTIATE_TEST_SUITE_P(
    During, TypeStopped,
    ::testing::Values(StopCase{"AKey",
                               [](Display* display) {
                                   // Held until seen: the count-down looks every tenth of a second.
                                   XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Shift_L),
                                                     True, CurrentTime);
                               },
                               "A key was pressed: nothing was typed."},
                      StopCase{"AFocusChange",
                               [](Display* display) {
                                   // With the focus on None the server drops key presses until
                                   // some window gets the focus again.
                                   XSetInputFocus(display, None, RevertToNone, CurrentTime);
                               },
                               "The focus moved: nothing was typed."}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.Name; });

}  // namespace
