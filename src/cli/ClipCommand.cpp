/*
 * Puts a site's password or one-time code on the clipboard, stays alive while it can be pasted,
 * then clears it if it is still there. Execute checks options, file and clipboard tool before
 * asking the password, then hands the text to ClipboardCopy. InterruptibleWait turns ending
 * signals into a flag, and DesktopWatch reports a lock or sleep through a callback; either one, or
 * the end of the delay, leads to the same clean-up.
 */
#include "ClipCommand.h"

#include "Clipboard.h"
#include "DesktopWatch.h"
#include "SecretBytes.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <csignal>
#include <string>
#include <thread>
#include <utility>

namespace {

// The delay of the program's first start, for a file that names none.
constexpr long DefaultEraseSeconds = 15;
// 86400 seconds. It bounds both --seconds and the delay read from the file.
constexpr long LongestWait = 24 * 60 * 60;

// Shared between the handler and the wait loop; volatile sig_atomic_t is the kind of object a
// handler may write while the loop reads it.
volatile std::sig_atomic_t EndingSignal = 0;

extern "C" void NoteEndingSignal(int signal)
{
    // Does nothing but store the number, as little else is allowed inside a signal handler. The
    // loop in For acts on it.
    EndingSignal = signal;
}

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// While it lives, an interrupt ends the wait instead of the program, so the
// clipboard is still cleared.
class InterruptibleWait {
public:
    InterruptibleWait()
    {
        EndingSignal = 0;
        struct sigaction action {};
        // sa_flags stays zero, so without SA_RESTART a signal can cut a blocking call short
        // instead of letting it resume.
        action.sa_handler = NoteEndingSignal;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            sigaction(kEndingSignals[i], &action, &Previous[i]);
        }
    }
    InterruptibleWait(const InterruptibleWait&) = delete;
    InterruptibleWait& operator=(const InterruptibleWait&) = delete;
    ~InterruptibleWait()
    {
        // Puts back the handlers found at construction, so later signals act as they did before.
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            sigaction(kEndingSignals[i], &Previous[i], nullptr);
        }
    }

    // Lets the clipboard be read that long, or less if a signal comes or
    // the desktop says nobody is at the screen; returns the signal, or 0.
    int For(std::chrono::seconds delay, ClipboardCopy& clipboard,
            const std::optional<DesktopEvent>& closedBy) const
    {
        // A fixed end on the steady clock: neither slow rounds nor a change of the system time
        // alter the total wait.
        const auto end = std::chrono::steady_clock::now() + delay;
        while (EndingSignal == 0 && std::chrono::steady_clock::now() < end) {
            DispatchDesktopEvents();
            // closedBy belongs to the caller and is filled by its desktop callback, which is why
            // it is looked at right after the events are dispatched.
            if (closedBy) {
                break;
            }
            // Rounded up, so a remainder of 0.4 ms becomes 1 ms and not a zero wait that would
            // spin. The cap of 100 ms below keeps signals and desktop events from waiting long for
            // the next round.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            clipboard.Serve(
                std::min<std::chrono::milliseconds>(std::chrono::milliseconds(100), left));
        }
        return EndingSignal;
    }

private:
    struct sigaction Previous[std::size(kEndingSignals)]{};
};

}  // namespace

const char* ClipCommand::Description() const
{
    return "ask for the data file's application password, then put the password of the site NAME "
           "on the clipboard (through wl-copy under Wayland; under X, served by clavorium-cli "
           "itself, "
           "marked for clipboard managers to keep no copy) and wait; after the file's erase delay, "
           "or --seconds, or when the screen locks or the computer sleeps, clear the clipboard if "
           "it "
           "still holds the password; with --code, the site's current one-time code instead of its "
           "password";
}

const char* ClipCommand::Example() const
{
    return "clavorium-cli clip --seconds 30 Clavorium.ini Bank";
}

void ClipCommand::DescribeArguments(wxCmdLineParser& parser) const
{
    parser.AddOption("", "seconds",
                     "clear the clipboard after this many seconds instead of the data file's "
                     "erase delay",
                     wxCMD_LINE_VAL_NUMBER);
    parser.AddSwitch("c", "code", "copy the site's current one-time code instead of its password");
    parser.AddParam("DATAFILE");
    parser.AddParam("NAME");
}

int ClipCommand::Execute(const wxCmdLineParser& arguments)
{
    long seconds = 0;
    const bool secondsGiven = arguments.Found("seconds", &seconds);
    if (secondsGiven && (seconds < 1 || seconds > LongestWait)) {
        Error("--seconds takes a number from 1 to 86400");
        return Exit::Usage;
    }
    if (!Open(arguments.GetParam(0))) {
        return Exit::FileProblem;
    }
    // Told before the password is asked, so it is not asked in vain.
    ClipboardTool tool = FindClipboardTool();
    if (tool.Type == ClipboardTool::Kind::None) {
        Error(
            "no clipboard: this needs a Wayland session with wl-copy and wl-paste "
            "(wl-clipboard), or an X session (DISPLAY)");
        return Exit::NoClipboard;
    }
    if (const int refused = Unlock(); refused != Exit::Success) {
        return refused;
    }
    int exitCode = Exit::Success;
    // A null site leaves the exit code to return in exitCode; SiteCodeKey below works the same
    // way.
    const SiteRecord* site = SiteNamed(arguments.GetParam(1), exitCode);
    if (site == nullptr) {
        return exitCode;
    }
    if (!secondsGiven) {
        // A file with 0 or less gets 15 seconds, one with 30 keeps 30, and one with 100000 is cut
        // to 86400.
        seconds = File().Header.SecondsToErasePassword > 0 ? File().Header.SecondsToErasePassword
                                                           : DefaultEraseSeconds;
        seconds = seconds > LongestWait ? LongestWait : seconds;
    }

    const bool code = arguments.Found("code");
    wxString oneTimeCode;
    if (code) {
        const auto key = SiteCodeKey(*site, exitCode);
        if (!key) {
            return exitCode;
        }
        const auto current = CodeAt(*key, std::time(nullptr));
        if (!current) {
            Error(wxString::Format("%s: %s", site->WebSite,
                                   KeyProblemMessage(KeyProblem::UndecodableSecret)));
            return Exit::FileProblem;
        }
        oneTimeCode = current->Code;
    }
    wxScopedCharBuffer utf8 = (code ? oneTimeCode : site->UserPassword).utf8_str();
    SecretBytes password(std::string_view(utf8.data(), utf8.length()));
    // The SecretBytes holds the text from here on, for Put and for the later Holds, so the
    // intermediate buffer is zeroed at once.
    std::fill(utf8.data(), utf8.data() + utf8.length(), '\0');
    std::string problem;
    ClipboardCopy clipboard(std::move(tool));
    // Set up before Put: a signal that comes while the text is being placed is only noted, then
    // ends the wait at its first test, and the clipboard is still cleared.
    const InterruptibleWait wait;
    if (!clipboard.Put(password.View(), problem)) {
        Error(problem);
        return Exit::NoClipboard;
    }
    Note(wxString::Format("The %s is on the clipboard; it will be cleared in %ld %s.",
                          code ? "one-time code" : "password", seconds,
                          seconds == 1 ? "second" : "seconds"));
    // The screen lock and sleep end the wait, as they close the window.
    std::optional<DesktopEvent> closedBy;
    DesktopWatch desktop([&closedBy](DesktopEvent event) {
        // Only the first event is kept, so the note names what ended the wait.
        if (!closedBy) {
            closedBy = event;
        }
    });
    desktop.HoldOffSleep();
    const int signal = wait.For(std::chrono::seconds(seconds), clipboard, closedBy);
    if (closedBy) {
        Note(wxString::Format("The desktop says nobody is at the screen (%s).",
                              EventKey(*closedBy)));
    }
    // Asked first, so that something the user copied in the meantime is not thrown away.
    if (clipboard.Holds(password.View())) {
        clipboard.Clear();
        Note("The clipboard was cleared.");
    } else {
        Note("The clipboard holds something else now; it was left as it is.");
    }
    // The shell's convention for a signal: SIGINT, number 2, gives 130. A lock, a sleep or the end
    // of the delay counts as success.
    return signal != 0 ? 128 + signal : Exit::Success;
}
