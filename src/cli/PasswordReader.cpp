#include "PasswordReader.h"

#include "SecretBytes.h"

#include <wx/strconv.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// As WipeString does; the command line links no window library.
void WipePassword(wxString& text)
{
    if (!text.empty()) {
        WipeMemory(const_cast<wchar_t*>(text.wc_str()), text.length() * sizeof(wchar_t));
    }
    text.clear();
}

// The terminal's settings before echo was turned off, for the signal handlers.
termios SavedTerminal{};
volatile std::sig_atomic_t EchoIsOff = 0;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kStoppingSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

void EchoBack()
{
    if (EchoIsOff) {
        tcsetattr(STDIN_FILENO, TCSANOW, &SavedTerminal);
        EchoIsOff = 0;
    }
}

// Also on continue: the shell may have changed the settings meanwhile.
void QuietTerminal()
{
    if (tcgetattr(STDIN_FILENO, &SavedTerminal) != 0) {
        return;
    }
    termios quiet = SavedTerminal;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    EchoIsOff = 1;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
}

extern "C" void RestoreEchoAndRaise(int signal)
{
    EchoBack();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

extern "C" void RestoreEchoAndStop(int signal);

void Catch(int signal, void (*handler)(int), struct sigaction* previous)
{
    struct sigaction action {};
    action.sa_handler = handler;
    // The read of the password goes on after a stop and continue.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    // While one of these is handled, the terminal calls of the handler must not stop us.
    for (const int stopping : kStoppingSignals) {
        sigaddset(&action.sa_mask, stopping);
    }
    struct sigaction before {};
    sigaction(signal, &action, &before);
    // A signal the caller ignored (nohup, a shell without job control) stays ignored.
    if (before.sa_handler == SIG_IGN) {
        sigaction(signal, &before, nullptr);
    }
    if (previous != nullptr) {
        *previous = before;
    }
}

// Ctrl-Z and a read or write from the background: the terminal is put back,
// the program stops as it would have, and on continue echo goes off again.
extern "C" void RestoreEchoAndStop(int signal)
{
    const int savedErrno = errno;
    const bool wasOff = EchoIsOff != 0;
    EchoBack();
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);  // stops here until SIGCONT
    sigprocmask(SIG_BLOCK, &only, nullptr);
    Catch(signal, RestoreEchoAndStop, nullptr);
    if (wasOff) {
        QuietTerminal();
    }
    errno = savedErrno;
}

// Echo off while it lives. An interrupt (Ctrl-C, a hang-up) puts the
// terminal back before the signal takes its usual course; a stop puts it back
// until the program continues.
class EchoOff {
public:
    EchoOff()
    {
        termios current{};
        if (tcgetattr(STDIN_FILENO, &current) != 0) {
            return;
        }
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            Catch(kEndingSignals[i], RestoreEchoAndRaise, &Previous[i]);
        }
        for (std::size_t i = 0; i < std::size(kStoppingSignals); ++i) {
            Catch(kStoppingSignals[i], RestoreEchoAndStop, &PreviousStop[i]);
        }
        QuietTerminal();
        Active = true;
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
    ~EchoOff()
    {
        if (!Active) {
            return;
        }
        EchoBack();
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            sigaction(kEndingSignals[i], &Previous[i], nullptr);
        }
        for (std::size_t i = 0; i < std::size(kStoppingSignals); ++i) {
            sigaction(kStoppingSignals[i], &PreviousStop[i], nullptr);
        }
    }

private:
    bool Active = false;
    struct sigaction Previous[std::size(kEndingSignals)]{};
    struct sigaction PreviousStop[std::size(kStoppingSignals)]{};
};

}  // namespace

PasswordInput::PasswordInput(PasswordInput&& other) noexcept
    : Outcome(other.Outcome), Password(other.Password)
{
    WipePassword(other.Password);
}

PasswordInput::~PasswordInput()
{
    WipePassword(Password);
}

PasswordInput DecodePassword(std::string_view line)
{
    PasswordInput input;
    if (line.empty()) {
        return input;
    }
    // Decoded into a buffer that is wiped, not through a converter's own.
    const wxMBConvUTF8 utf8;
    std::vector<wchar_t, WipingAllocator<wchar_t>> wide(line.size() + 1);
    const std::size_t length = utf8.ToWChar(wide.data(), wide.size(), line.data(), line.size());
    if (length == wxCONV_FAILED) {
        input.Outcome = PasswordInput::Status::NotUtf8;
        return input;
    }
    input.Password.assign(wide.data(), length);
    return input;
}

PasswordInput ReadPassword(const char* prompt)
{
    PlainBytes line;
    if (isatty(STDIN_FILENO)) {
        {
            const EchoOff quiet;  // before the prompt: nothing typed after it is shown
            // Not through std::cerr, which is silent when quiet.
            std::fputs(prompt, stderr);
            std::fflush(stderr);
            std::getline(std::cin, line);
        }
        std::fputc('\n', stderr);
    } else {
        std::getline(std::cin, line);
    }
    // A short line lives inside the object, where its allocator does not reach.
    struct Wiped {
        PlainBytes& Line;
        ~Wiped() { WipeMemory(Line.data(), Line.size()); }
    } wiped{line};
    return DecodePassword(line);
}
