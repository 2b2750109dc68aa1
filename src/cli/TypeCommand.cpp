#include "TypeCommand.h"

#include "SecretBytes.h"
#include "Typing.h"
#include "XTyping.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace {

constexpr auto kLook = std::chrono::milliseconds(100);
constexpr int kLooksBeforeTyping = 15;
constexpr int kLooksForFocus = 20;
constexpr long kLongestWait = 60;

}  // namespace

const char* TypeCommand::Description() const
{
    return "ask for the data file's application password, then type the login id of the site "
           "NAME, Tab and its password (or the site's own \"Type:\" line) into a window through "
           "X's XTEST extension, never through the clipboard: from a terminal, into the window "
           "clicked within --wait seconds; from a keyboard shortcut, into the window that had "
           "the focus; a key pressed or a change of focus during the short count-down before "
           "typing stops it";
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
                     "type into (default 5)",
                     wxCMD_LINE_VAL_NUMBER);
    parser.AddParam("DATAFILE");
    parser.AddParam("NAME");
}

int TypeCommand::Execute(const wxCmdLineParser& arguments)
{
    long wait = 5;
    if (arguments.Found("wait", &wait) && (wait < 1 || wait > kLongestWait)) {
        Fail("--wait takes a number from 1 to 60");
        return Exit::Usage;
    }
    if (!Open(arguments.GetParam(0))) {
        return Exit::FileProblem;
    }
    XKeyboard keyboard;
    if (!keyboard.Available()) {
        Fail("nothing to type on: this needs an X display (DISPLAY) with the XTEST extension");
        return Exit::NotTyped;
    }
    // The window the shortcut was pressed in, or the terminal: before the
    // password prompt takes the focus.
    const unsigned long startWindow = keyboard.FocusedWindow();
    const unsigned long start = keyboard.TopLevelOf(startWindow);
    if (const int refused = Unlock(); refused != Exit::Success) {
        return refused;
    }
    int exitCode = Exit::Success;
    const SiteRecord* site = SiteNamed(arguments.GetParam(1), exitCode);
    if (site == nullptr) {
        return exitCode;
    }
    SiteKeys toType =
        KeysForSite(Utf8Secret(site->AdditionalData).View(), arguments.Found("return"),
                    Utf8Secret(site->UserId).View(), Utf8Secret(site->UserPassword).View());
    if (toType.Refused == SiteKeys::Problem::TypeLine) {
        Fail(wxString::Format("%s: its \"Type:\" line cannot be read", site->WebSite));
        return Exit::FileProblem;
    }
    if (toType.Refused == SiteKeys::Problem::ControlCharacter) {
        Fail(wxString::Format("%s: the login id or the password holds a control character",
                              site->WebSite));
        return Exit::NotTyped;
    }
    std::vector<std::uint32_t>& keys = toType.Keys;
    const auto wipe = [&keys] { WipeKeys(keys); };

    unsigned long target = 0;
    const auto focused = [&keyboard] { return keyboard.TopLevelOf(keyboard.FocusedWindow()); };
    if (isatty(STDIN_FILENO)) {
        // Never into the terminal the command runs in.
        Note(wxString::Format("Click into the window to type into within %ld seconds.", wait));
        for (long look = 0; look < wait * 10 && target == 0; ++look) {
            std::this_thread::sleep_for(kLook);
            const unsigned long now = focused();
            target = now != start ? now : 0;
        }
    } else if (start != 0) {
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
        Fail("no window to type into had the focus: nothing was typed");
        return Exit::NotTyped;
    }
    TypeCountdown countdown(kLooksBeforeTyping, keyboard.KeysDown(), target);
    while (countdown.Observe(keyboard.KeysDown(), focused()) == TypeCountdown::State::Counting) {
        std::this_thread::sleep_for(kLook);
    }
    if (countdown.Current() == TypeCountdown::State::Stopped) {
        wipe();
        Fail(countdown.StoppedBy() == TypeCountdown::Reason::Key
                 ? "a key was pressed: nothing was typed"
                 : "the focus moved: nothing was typed");
        return Exit::NotTyped;
    }
    const bool typed = keyboard.Type(keys, [&] { return focused() == target; });
    wipe();
    if (!typed) {
        Fail("the focus moved while typing: the rest was not typed");
        return Exit::NotTyped;
    }
    Note("Typed.");
    return Exit::Success;
}
