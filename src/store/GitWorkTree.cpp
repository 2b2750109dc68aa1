/*
 * Finds out how git treats a data file, and sets up the merge driver, by running git as a child
 * process and reading its standard output. LookAtGit and ConfigureGitDriver build their arguments
 * with Git and run them with RunProgram, whose exit code decides whether the output is used. The
 * driver name clavorium ties the parts together: the config keys, the attribute line and the tests
 * in LookAtGit must all spell it alike.
 */
#include "GitWorkTree.h"

#include <wx/filename.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

// Variables that would point git at another repository than the folder's.
bool PointsGitElsewhere(const char* variable)
{
    // The "=" belongs to each entry, so that the prefix comparison matches the whole variable name
    // and not a longer one that starts the same.
    static const char* const names[] = {
        "GIT_DIR=",    "GIT_WORK_TREE=", "GIT_INDEX_FILE=",      "GIT_COMMON_DIR=",
        "GIT_PREFIX=", "GIT_NAMESPACE=", "GIT_OBJECT_DIRECTORY="};
    for (const char* name : names) {
        if (std::strncmp(variable, name, std::strlen(name)) == 0) {
            return true;
        }
    }
    return false;
}

// git with the options every question takes: pathspecs read literally (a
// file name such as ":(top)x" stays a name), no file-system monitor started,
// in folder.
std::vector<std::string> Git(const wxString& folder, std::initializer_list<std::string> rest)
{
    std::vector<std::string> argv{"git", "--literal-pathspecs",       "-c", "core.fsmonitor=false",
                                  "-C",  std::string(folder.fn_str())};
    // The subcommand comes first in rest, because git takes its general options only before it.
    argv.insert(argv.end(), rest);
    return argv;
}

// A separator ends a part, so "a\nb\n" gives two parts and empty text gives none. Empty parts in
// the middle are kept, which leaves the positions of later fields unchanged.
std::vector<std::string> SplitOn(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            end = text.size();
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

int RunProgram(const std::vector<std::string>& argv, std::string& output, int timeoutMs)
{
    output.clear();
    int out[2];
    // Close-on-exec keeps both pipe ends out of the child. The copy that adddup2 makes as its
    // standard output does not inherit the flag and stays open.
    if (argv.empty() || pipe2(out, O_CLOEXEC) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> arguments;
    for (const std::string& argument : argv) {
        // The pointers borrow the strings of argv, which outlive the spawn call. The cast is there
        // only because the interface asks for char*.
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    std::vector<char*> environment;
    for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable) {
        if (!PointsGitElsewhere(*variable)) {
            environment.push_back(*variable);
        }
    }
    environment.push_back(nullptr);
    pid_t child = -1;
    const int spawned =
        posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go before reading starts: while it is open, read would never
    // report the end of the output.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return -1;
    }
    // One deadline covers the whole reading, so a child that keeps printing slowly cannot extend
    // it. The steady clock ignores changes of the system time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool late = false;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            late = true;
            break;
        }
        pollfd ready{out[0], POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left));
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            late = polled == 0;
            break;
        }
        char buffer[4096];
        const auto n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero is the end of the output: no process holds the write end any more.
        if (n <= 0) {
            break;
        }
        output.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    if (late) {
        kill(child, SIGKILL);
    }
    int status = 0;
    // Collects the child in either case, so that no zombie is left. A signal that interrupts the
    // wait only repeats it.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit code and counts as failed. The output may then hold
    // what was read before.
    if (late || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

GitState LookAtGit(const wxString& dataFilePath)
{
    GitState state;
    const wxFileName file(dataFilePath);
    const wxString folder = file.GetPath().empty() ? wxString(".") : file.GetPath();
    const std::string name(file.GetFullName().fn_str());
    std::string out;
    // The answers come one a line in the order asked: top folder, then git folder. On failure the
    // state keeps its defaults, so Status is NotKept.
    if (RunProgram(Git(folder, {"rev-parse", "--show-toplevel", "--absolute-git-dir"}), out) != 0) {
        return state;  // no work tree, no git, or a repository git will not trust
    }
    const std::vector<std::string> lines = SplitOn(out, '\n');
    if (lines.size() < 2) {
        return state;
    }
    state.TopLevel = wxString(lines[0].c_str(), *wxConvFileName);
    state.GitDir = wxString(lines[1].c_str(), *wxConvFileName);

    if (RunProgram(Git(folder, {"config", "--get", "merge.clavorium.driver"}), out) == 0) {
        // Looks only for the arguments, as the program before them may be a bare name or a quoted
        // path. Both forms MergeDriverCommandLine writes contain this text.
        state.DriverConfigured = out.find("merge-driver %O %A %B") != std::string::npos;
    }
    if (RunProgram(Git(folder, {"check-attr", "-z", "merge", "--", name}), out) == 0) {
        // With -z the answer is path, attribute and value, each ended by a NUL, so the value is
        // the third field: "Clavorium.ini", "merge", "clavorium".
        const std::vector<std::string> fields = SplitOn(out, '\0');
        state.AttributeSet = fields.size() >= 3 && fields[2] == "clavorium";
    }
    // "mode object stage<TAB>path", one entry a stage; none when not tracked.
    if (RunProgram(Git(folder, {"ls-files", "-s", "-z", "--", name}), out) != 0 || out.empty()) {
        // An untracked file leaves Status at NotKept, although the folders and the two flags are
        // already filled in.
        return state;
    }
    bool unmerged = false;
    for (const std::string& entry : SplitOn(out, '\0')) {
        const std::size_t tab = entry.find('\t');
        // The stage is the digit just before the first tab. Stage 0 is a merged entry; 1, 2 and 3
        // are the sides of a conflict, so a single such entry is enough.
        unmerged = unmerged || (tab != std::string::npos && tab > 0 && entry[tab - 1] != '0');
    }
    // A conflict outranks the driver settings: it has to be resolved even where the driver is set
    // up.
    if (unmerged) {
        state.Status = GitState::Kind::InConflict;
    } else if (state.DriverConfigured && state.AttributeSet) {
        state.Status = GitState::Kind::Ready;
    } else {
        state.Status = GitState::Kind::WithoutDriver;
    }
    return state;
}

std::string MergeDriverCommandLine(const std::string& programPath, bool onPath)
{
    if (onPath) {
        return "clavorium-cli merge-driver %O %A %B";
    }
    // git runs the driver through the shell: the path is one word, whatever it holds.
    std::string quoted = "'";
    // A single quote closes the word, is added escaped and reopens it: /opt/it's/cli becomes
    // '/opt/it'\''s/cli'. git itself fills in %O, %A and %B with the files of the ancestor, our
    // side and their side.
    for (const char c : programPath) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "' merge-driver %O %A %B";
}

std::string GitAttributesLine(const wxString& fileName)
{
    if (fileName.empty() || fileName.StartsWith(".")) {
        return std::string();
    }
    for (const wxUniChar c : fileName) {
        // The ranges are spelled out to admit ASCII only, so an accented letter gives an empty
        // result. "Clavorium.ini" passes and gives "/Clavorium.ini binary merge=clavorium".
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!plain) {
            return std::string();
        }
    }
    // Anchored to its folder; binary first, since its -merge would undo what follows.
    return "/" + std::string(fileName.utf8_str()) + " binary merge=clavorium";
}

bool ConfigureGitDriver(const wxString& folder, const std::string& driverCommand)
{
    std::string out;
    // The driver command is written only if the name was taken. When the second step fails, the
    // name stays in the repository's configuration.
    return RunProgram(
               Git(folder, {"config", "--local", "merge.clavorium.name", "Clavorium data file"}),
               out) == 0 &&
           RunProgram(Git(folder, {"config", "--local", "merge.clavorium.driver", driverCommand}),
                      out) == 0;
}
