#include "PasswordReader.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// The terminal's settings before echo was turned off, for the signal handler.
termios SavedTerminal{};
volatile std::sig_atomic_t EchoIsOff = 0;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void RestoreEchoAndRaise(int signal)
{
    if (EchoIsOff) {
        tcsetattr(STDIN_FILENO, TCSANOW, &SavedTerminal);
        EchoIsOff = 0;
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Echo off while it lives. An interrupt (Ctrl-C, a hang-up) puts the
// terminal back before the signal takes its usual course.
class EchoOff {
public:
    EchoOff()
    {
        if (tcgetattr(STDIN_FILENO, &SavedTerminal) != 0) {
            return;
        }
        struct sigaction action {};
        action.sa_handler = RestoreEchoAndRaise;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            sigaction(kEndingSignals[i], &action, &Previous[i]);
        }
        termios quiet = SavedTerminal;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        EchoIsOff = 1;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        Active = true;
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
    ~EchoOff()
    {
        if (!Active) {
            return;
        }
        tcsetattr(STDIN_FILENO, TCSANOW, &SavedTerminal);
        EchoIsOff = 0;
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            sigaction(kEndingSignals[i], &Previous[i], nullptr);
        }
    }

private:
    bool Active = false;
    struct sigaction Previous[std::size(kEndingSignals)]{};
};

}  // namespace

PasswordInput DecodePassword(const std::string& line)
{
    PasswordInput input;
    input.Password = wxString::FromUTF8(line.data(), line.size());
    if (input.Password.empty() && !line.empty()) {
        input.Outcome = PasswordInput::Status::NotUtf8;
    }
    return input;
}

PasswordInput ReadPassword()
{
    std::string line;
    if (isatty(STDIN_FILENO)) {
        {
            const EchoOff quiet;  // before the prompt: nothing typed after it is shown
            // Not through std::cerr, which is silent when quiet.
            std::fputs("Password: ", stderr);
            std::fflush(stderr);
            std::getline(std::cin, line);
        }
        std::fputc('\n', stderr);
    } else {
        std::getline(std::cin, line);
    }
    PasswordInput input = DecodePassword(line);
    std::fill(line.begin(), line.end(), '\0');
    return input;
}
