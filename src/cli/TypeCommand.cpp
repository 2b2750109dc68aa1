/*
 * Types a site's login id and password as key strokes, through X where it is available and
 * otherwise through the desktop portal. Both ways get the key codes from UnlockAndReadKeys, hold
 * off for a count-down, type, and wipe the codes before reporting the result. With X the target is
 * a known window, whose focus is checked before and during the typing. The portal reports no
 * focus, so there a key pressed in the terminal takes the place of that check.
 */
#include "TypeCommand.h"

#include "PortalTyping.h"
#include "SecretBytes.h"
#include "Typing.h"
#include "XTyping.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace {

// The time between two looks at the focus or the keys. The loops below turn seconds into looks
// with a factor of 10, which must change along with this value.
constexpr auto kLook = std::chrono::milliseconds(100);
// At 100 ms a look, 1.5 seconds.
constexpr int kLooksBeforeTyping = 15;
constexpr int kLooksForFocus = 20;
constexpr long kLongestWait = 60;

// The terminal, read a key at a time without echo while it lives: a key
// pressed there during the count-down stops the typing.
class TerminalKeys {
public:
    TerminalKeys()
    {
        if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &Saved) == 0) {
            termios raw = Saved;
            // Without ICANON a key arrives without Enter; ISIG is left alone, so Ctrl-C still
            // interrupts.
            raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
            // With both at 0 a read returns at once, even when nothing is there.
            raw.c_cc[VMIN] = 0;
            raw.c_cc[VTIME] = 0;
            Changed = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
        }
    }
    TerminalKeys(const TerminalKeys&) = delete;
    TerminalKeys& operator=(const TerminalKeys&) = delete;
    ~TerminalKeys()
    {
        if (Changed) {
            tcsetattr(STDIN_FILENO, TCSANOW, &Saved);
        }
    }
    // Whether a key came, waiting up to for.
    bool Pressed(std::chrono::milliseconds wait) const
    {
        // No terminal to watch: it still waits the whole time, so that the caller's count-down
        // keeps its length.
        if (!Changed) {
            std::this_thread::sleep_for(wait);
            return false;
        }
        pollfd input{STDIN_FILENO, POLLIN, 0};
        // A timeout and a failed poll both count as no key.
        if (poll(&input, 1, static_cast<int>(wait.count())) <= 0) {
            return false;
        }
        char key = 0;
        return read(STDIN_FILENO, &key, 1) == 1;
    }

private:
    termios Saved{};
    // True only once the constructor has changed the terminal; otherwise there is nothing to put
    // back.
    bool Changed = false;
};

}  // namespace

const char* TypeCommand::Description() const
{
    return "ask for the data file's application password, then type the login id of the site "
           "NAME, Tab and its password (or the site's own \"Type:\" line) into a window through "
           "X's XTEST extension, never through the clipboard: from a terminal, into the window "
           "clicked within --wait seconds; from a keyboard shortcut, into the window that had "
           "the focus; a key pressed or a change of focus during the short count-down before "
           "typing stops it. Without X (under Wayland), through the desktop portal's "
           "RemoteDesktop, which asks once whether Clavorium may type: from a terminal, into "
           "the window chosen within --wait seconds, a key pressed in the terminal meanwhile "
           "stopping it; from a keyboard shortcut, into the window that has the focus";
}

const char* TypeCommand::Example() const
{
    return "clavorium-cli type --return Clavorium.ini Bank";
}

void TypeCommand::DescribeArguments(wxCmdLineParser& parser) const
{
    parser.AddSwitch("r", "return", "press Return after the password");
    parser.AddOption("", "wait",
                     "from a terminal, how many seconds to wait for a click into the window to "
                     "type into (default 5); without X, before typing",
                     wxCMD_LINE_VAL_NUMBER);
    parser.AddParam("DATAFILE");
    parser.AddParam("NAME");
}

int TypeCommand::UnlockAndReadKeys(const wxCmdLineParser& arguments, SiteKeys& toType)
{
    if (const int refused = Unlock(); refused != Exit::Success) {
        return refused;
    }
    int exitCode = Exit::Success;
    const SiteRecord* site = SiteNamed(arguments.GetParam(1), exitCode);
    if (site == nullptr) {
        return exitCode;
    }
    // The Utf8Secret temporaries last until the end of this statement, which keeps their views
    // valid during the call.
    toType = KeysForSite(Utf8Secret(site->AdditionalData).View(), arguments.Found("return"),
                         Utf8Secret(site->UserId).View(), Utf8Secret(site->UserPassword).View());
    if (toType.Refused == SiteKeys::Problem::TypeLine) {
        Error(wxString::Format("%s: its \"Type:\" line cannot be read", site->WebSite));
        return Exit::FileProblem;
    }
    if (toType.Refused == SiteKeys::Problem::ControlCharacter) {
        Error(wxString::Format("%s: the login id or the password holds a control character",
                               site->WebSite));
        return Exit::NotTyped;
    }
    return Exit::Success;
}

int TypeCommand::Execute(const wxCmdLineParser& arguments)
{
    long wait = 5;
    if (arguments.Found("wait", &wait) && (wait < 1 || wait > kLongestWait)) {
        Error("--wait takes a number from 1 to 60");
        return Exit::Usage;
    }
    if (!Open(arguments.GetParam(0))) {
        return Exit::FileProblem;
    }
    XKeyboard keyboard;
    if (!keyboard.Available()) {
        return TypeThroughPortal(arguments, wait);
    }
    // The window the shortcut was pressed in, or the terminal: before the
    // password prompt takes the focus.
    const unsigned long startWindow = keyboard.FocusedWindow();
    // The focus can sit in a child window, so windows are compared by their top level, while
    // Activate gets the very window that had the focus.
    const unsigned long start = keyboard.TopLevelOf(startWindow);
    SiteKeys toType;
    if (const int refused = UnlockAndReadKeys(arguments, toType); refused != Exit::Success) {
        return refused;
    }
    std::vector<std::uint32_t>& keys = toType.Keys;
    // Each return from here on follows a call of this, as the codes spell out the password.
    const auto wipe = [&keys] { WipeKeys(keys); };

    unsigned long target = 0;
    const auto focused = [&keyboard] { return keyboard.TopLevelOf(keyboard.FocusedWindow()); };
    if (isatty(STDIN_FILENO)) {
        // Never into the terminal the command runs in.
        Note(wxString::Format("Click into the window to type into within %ld seconds.", wait));
        // Ends at the first top-level window other than start; the default wait of 5 gives up to
        // 50 looks. A focus of 0 leaves target at 0, so the loop goes on.
        for (long look = 0; look < wait * 10 && target == 0; ++look) {
            std::this_thread::sleep_for(kLook);
            const unsigned long now = focused();
            target = now != start ? now : 0;
        }
    } else if (start != 0) {
        // The window from the start gets the focus back, and only a look that finds it there makes
        // it the target. After 20 looks, about 2 seconds, target stays 0 and nothing is typed.
        keyboard.Activate(startWindow);
        for (int look = 0; look < kLooksForFocus && target == 0; ++look) {
            target = focused() == start ? start : 0;
            if (target == 0) {
                std::this_thread::sleep_for(kLook);
            }
        }
    }
    if (target == 0) {
        wipe();
        Error("no window to type into had the focus: nothing was typed");
        return Exit::NotTyped;
    }
    TypeCountdown countdown(kLooksBeforeTyping, keyboard.KeysDown(), target);
    // The first look comes without a wait; each one reads the keys and the focus anew.
    while (countdown.Observe(keyboard.KeysDown(), focused()) == TypeCountdown::State::Counting) {
        std::this_thread::sleep_for(kLook);
    }
    if (countdown.Current() == TypeCountdown::State::Stopped) {
        wipe();
        Error(countdown.StoppedBy() == TypeCountdown::Reason::Key
                  ? "a key was pressed: nothing was typed"
                  : "the focus moved: nothing was typed");
        return Exit::NotTyped;
    }
    // The focus may still move once typing has begun, so the check goes along with the keys. When
    // it fails, part of the text may already be typed.
    const bool typed = keyboard.Type(keys, [&] { return focused() == target; });
    wipe();
    if (!typed) {
        Error("the focus moved while typing: the rest was not typed");
        return Exit::NotTyped;
    }
    Note("Typed.");
    return Exit::Success;
}

int TypeCommand::TypeThroughPortal(const wxCmdLineParser& arguments, long wait)
{
    PortalKeyboard portal(PortalTokenPath());
    // Checked before the password is asked for, so that it is not entered in vain.
    if (!portal.Available()) {
        Error(
            "nothing to type on: this needs an X display (DISPLAY) with the XTEST extension, "
            "or a desktop portal whose RemoteDesktop offers a keyboard (KDE's or GNOME's; "
            "not wlroots' nor GTK's)");
        return Exit::NotTyped;
    }
    SiteKeys toType;
    // Must come before TerminalKeys: under its settings a line read from the terminal would find
    // nothing waiting and end at once, so a password prompt there would fail.
    if (const int refused = UnlockAndReadKeys(arguments, toType); refused != Exit::Success) {
        return refused;
    }
    std::vector<std::uint32_t>& keys = toType.Keys;
    // The portal tells nothing of the focus: from a terminal the user has the
    // time to go to the window, and a key still pressed here means they stayed.
    const TerminalKeys terminal;
    const bool fromTerminal = isatty(STDIN_FILENO) != 0;
    if (fromTerminal) {
        Note(
            wxString::Format("Go to the window to type into: typing starts in %ld seconds; a "
                             "key pressed here stops it.",
                             wait));
    }
    // A wait of 5 gives 50 looks of 100 ms. Without a terminal it is 15 looks, which no key cuts
    // short, as Pressed then only sleeps.
    const long looks = fromTerminal ? wait * 10 : kLooksBeforeTyping;
    for (long look = 0; look < looks; ++look) {
        if (terminal.Pressed(kLook)) {
            WipeKeys(keys);
            Error("a key was pressed: nothing was typed");
            return Exit::NotTyped;
        }
    }
    // A wait of 0 asks for a key without slowing the typing; without a terminal this check never
    // stops it.
    const bool typed =
        portal.Type(keys, [&terminal] { return !terminal.Pressed(std::chrono::milliseconds(0)); });
    WipeKeys(keys);
    if (!typed) {
        Error("the desktop portal refused, or a key was pressed: the rest was not typed");
        return Exit::NotTyped;
    }
    Note("Typed.");
    return Exit::Success;
}
