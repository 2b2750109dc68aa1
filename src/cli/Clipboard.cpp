#include "Clipboard.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// How long the tool may take to own the clipboard after reading the text: a
// display's first client can wait for its keyboard map to be compiled.
constexpr auto TakeOverLimit = std::chrono::seconds(15);
constexpr auto PollStep = std::chrono::milliseconds(50);

bool IsSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// A file descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : Fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Close(); }
    int Get() const { return Fd; }
    void Close()
    {
        if (Fd >= 0) {
            close(Fd);
            Fd = -1;
        }
    }

private:
    int Fd;
};

// Starts argv with stdin and stdout as given (-1: /dev/null) and stderr on
// /dev/null, in a process group of its own. The child dies with this program,
// however it ends: a killed clavorium-cli must not leave the password served
// for ever. Returns its id, or -1.
pid_t Spawn(const std::vector<std::string>& argv, int input, int output)
{
    // Everything the child needs is made before the fork: after it, only calls
    // safe in a copy of a threaded process.
    std::vector<char*> arguments;
    for (const auto& argument : argv) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    const Descriptor nowhere(open("/dev/null", O_RDWR | O_CLOEXEC));
    if (nowhere.Get() < 0 || arguments.size() < 2) {
        return -1;
    }
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) {
            _exit(127);  // the parent is gone already
        }
        setpgid(0, 0);
        if (dup2(input >= 0 ? input : nowhere.Get(), STDIN_FILENO) < 0 ||
            dup2(output >= 0 ? output : nowhere.Get(), STDOUT_FILENO) < 0 ||
            dup2(nowhere.Get(), STDERR_FILENO) < 0) {  // the tools chat about every request
            _exit(127);
        }
        execve(arguments[0], arguments.data(), environ);
        _exit(127);
    }
    if (child > 0) {
        setpgid(child, child);  // whichever of the two runs first
    }
    return child;
}

int Wait(pid_t child)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs argv to its end; its output, or nothing when it fails.
bool RunAndRead(const std::vector<std::string>& argv, std::string& output)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    Descriptor read(fds[0]);
    Descriptor write(fds[1]);
    const pid_t child = Spawn(argv, -1, write.Get());
    write.Close();
    if (child < 0) {
        return false;
    }
    output.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(read.Get(), buffer, sizeof buffer);
        if (n > 0) {
            output.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    std::fill(std::begin(buffer), std::end(buffer), '\0');
    return Wait(child) == 0;
}

// Writes all of text to fd; a reader gone early is a failure, not a signal.
bool WriteAll(int fd, std::string_view text)
{
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous);
    bool written = true;
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            written = false;
            break;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    sigaction(SIGPIPE, &previous, nullptr);
    return written;
}

}  // namespace

std::string FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) {
            end = folders.size();
        }
        const std::string folder = folders.substr(start, end - start);
        // An empty or relative entry means the current folder, where anyone
        // may have left a program of that name to receive the password.
        if (!folder.empty() && folder.front() == '/') {
            const std::string candidate = folder + "/" + name;
            struct stat info {};
            if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        start = end + 1;
    }
    return {};
}

ClipboardTool FindClipboardTool()
{
    ClipboardTool tool;
    if (IsSet("WAYLAND_DISPLAY")) {
        const std::string copy = FindProgram("wl-copy");
        const std::string paste = FindProgram("wl-paste");
        if (!copy.empty() && !paste.empty()) {
            tool.Type = ClipboardTool::Kind::Wayland;
            tool.Copy = {copy, "--foreground", "--type", "text/plain"};
            // Clipboard managers keep no history of text offered as sensitive,
            // where this wl-copy knows the flag.
            std::string help;
            RunAndRead({copy, "--help"}, help);
            if (help.find("--sensitive") != std::string::npos) {
                tool.Copy.push_back("--sensitive");
            }
            tool.Paste = {paste, "--no-newline", "--type", "text/plain"};
            tool.Clear = {copy, "--clear"};
            return tool;
        }
    }
    if (IsSet("DISPLAY")) {
        tool.Type = ClipboardTool::Kind::X;
    }
    return tool;
}

bool ClipboardCopy::Put(std::string_view text, std::string& problem)
{
    if (Tool.Type == ClipboardTool::Kind::X) {
        Owner = std::make_unique<XClipboardOwner>();
        return Owner->Take(text, problem);
    }
    const std::string path = Tool.Copy.empty() ? std::string() : Tool.Copy.front();
    const std::string tool = path.substr(path.rfind('/') + 1);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        problem = "cannot start " + tool;
        return false;
    }
    Descriptor read(fds[0]);
    Descriptor write(fds[1]);
    Server = Spawn(Tool.Copy, read.Get(), -1);
    read.Close();
    if (Server < 0) {
        problem = "cannot start " + tool;
        return false;
    }
    const bool written = WriteAll(write.Get(), text);
    write.Close();
    const auto limit = std::chrono::steady_clock::now() + TakeOverLimit;
    while (written && ServerRunning() && std::chrono::steady_clock::now() < limit) {
        if (Holds(text)) {
            return true;
        }
        std::this_thread::sleep_for(PollStep);
    }
    // wl-copy ends cleanly only once it owned the clipboard and someone else
    // took it over, which can happen before we first look.
    if (written && ServerEndedCleanly) {
        return true;
    }
    Stop();
    problem = tool + " could not put the password on the clipboard";
    return false;
}

void ClipboardCopy::Serve(std::chrono::milliseconds delay)
{
    if (Owner) {
        Owner->Serve(delay);
    } else {
        std::this_thread::sleep_for(delay);
    }
}

bool ClipboardCopy::Holds(std::string_view text)
{
    if (Tool.Type == ClipboardTool::Kind::X) {
        return Owner && Owner->Owns();
    }
    std::string held;
    const bool read = RunAndRead(Tool.Paste, held);
    const bool same = read && held == text;
    std::fill(held.begin(), held.end(), '\0');
    return same;
}

void ClipboardCopy::Clear()
{
    if (Tool.Type == ClipboardTool::Kind::X) {
        if (Owner) {
            Owner->Release();
        }
        return;
    }
    // Once the tool that serves the text ends, no one offers it any more.
    if (ServerRunning()) {
        Stop();
        return;
    }
    Stop();
    const pid_t child = Spawn(Tool.Clear, -1, -1);
    if (child > 0) {
        Wait(child);
    }
}

bool ClipboardCopy::ServerRunning()
{
    if (Server <= 0) {
        return false;
    }
    int status = 0;
    const pid_t reaped = waitpid(Server, &status, WNOHANG);
    if (reaped == 0) {
        return true;
    }
    ServerEndedCleanly = reaped == Server && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    Server = -1;  // reaped: its id may soon be another process's
    return false;
}

void ClipboardCopy::Stop()
{
    if (Owner) {
        Owner->Release();
    }
    if (Server <= 0) {
        return;
    }
    kill(Server, SIGTERM);
    Wait(Server);
    Server = -1;
}
