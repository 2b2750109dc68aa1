/*
 * Asks for a password away from standard input and hands it back as text, or as nothing when no
 * usable answer came. AskPasswordAside picks the source: the controlling terminal if it can be
 * opened, otherwise a helper program run as a child. Both ways gather raw bytes with ReadLine and
 * end in Decoded, which turns them into a wxString and wipes the bytes.
 */
#include "AskPassword.h"

#include "SecretBytes.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// One line from a descriptor, without its line end.
PlainBytes ReadLine(int fd)
{
    PlainBytes line;
    char c = 0;
    while (true) {
        // One byte at a time, so nothing after the line end is taken from the descriptor. End of
        // file or an error ends the line with whatever was gathered, so an empty result can also
        // mean that nothing was sent.
        const auto n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0 || c == '\n') {
            break;
        }
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

std::optional<wxString> Decoded(PlainBytes& line)
{
    wxString password = wxString::FromUTF8(line.data(), line.size());
    // FromUTF8 gives an empty string for malformed bytes. Empty text from a non-empty line
    // therefore means bad UTF-8, while an empty line is a valid empty password.
    const bool valid = !password.empty() || line.empty();
    WipeMemory(line.data(), line.size());
    if (!valid) {
        return std::nullopt;
    }
    return password;
}

std::optional<wxString> FromTerminal(int tty, const wxString& prompt)
{
    // utf8_str() lends the buffer of the text it is called on: that text must outlive it.
    const wxString shown = prompt + ": ";
    const std::string text(shown.utf8_str());
    termios saved{};
    const bool quiet = tcgetattr(tty, &saved) == 0;
    if (quiet) {
        termios noEcho = saved;
        noEcho.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH also drops input typed before the prompt, so stray keys do not become part of
        // the password.
        tcsetattr(tty, TCSAFLUSH, &noEcho);
    }
    if (write(tty, text.data(), text.size()) < 0) {
        // The prompt is a courtesy; the answer is what counts.
    }
    PlainBytes line = ReadLine(tty);
    if (quiet) {
        tcsetattr(tty, TCSANOW, &saved);
    }
    // The Enter that ended the answer was not echoed, so the cursor is moved on here.
    if (write(tty, "\n", 1) < 0) {
    }
    return Decoded(line);
}

std::optional<wxString> FromProgram(const char* program, const wxString& prompt)
{
    int out[2];
    if (pipe(out) != 0) {
        return std::nullopt;
    }
    const std::string promptText(prompt.utf8_str());
    const pid_t child = fork();
    if (child < 0) {
        close(out[0]);
        close(out[1]);
        return std::nullopt;
    }
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        // No shell: the variable names a program, and the prompt is its one argument.
        execlp(program, program, promptText.c_str(), static_cast<char*>(nullptr));
        // Reached only when the program could not be started; the parent sees the non-zero status
        // and returns nothing.
        _exit(127);
    }
    // While the parent kept this end open, ReadLine would never see the end of output from a
    // program that prints no newline.
    close(out[1]);
    PlainBytes line = ReadLine(out[0]);
    // Closed before the wait, so a program that prints more than the pipe can hold gets a write
    // error instead of blocking for ever.
    close(out[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        WipeMemory(line.data(), line.size());
        return std::nullopt;
    }
    return Decoded(line);
}

}  // namespace

std::optional<wxString> AskPasswordAside(const wxString& prompt)
{
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty >= 0) {
        // Once the terminal opens, its answer is final: text that is not UTF-8 gives nothing and
        // the program is not tried.
        std::optional<wxString> password = FromTerminal(tty, prompt);
        close(tty);
        return password;
    }
    const char* program = std::getenv("CLAVORIUM_ASKPASS");
    if (program == nullptr || *program == '\0') {
        return std::nullopt;
    }
    return FromProgram(program, prompt);
}
