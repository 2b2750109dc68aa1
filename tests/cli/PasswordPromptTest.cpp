// The password prompt on a real terminal: a pseudo-terminal the test drives.
#include "DataFile.h"
#include "DataSession.h"
#include "PlainText.h"
#include "TempFolder.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// Reads what the program wrote to its terminal until text appears or a few
// seconds pass.
bool WaitFor(int master, const std::string& text, std::string& seen)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seen.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
        char buffer[256];
        // The tests set the master non-blocking, so a read with nothing pending fails at once and
        // falls to the sleep below. A closed terminal ends up there too, and only the deadline
        // ends that wait.
        const auto n = read(master, buffer, sizeof buffer);
        if (n > 0) {
            // What was read stays in the caller's string, so text split over two reads is still
            // found and a later call goes on from it.
            seen.append(buffer, static_cast<std::size_t>(n));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return seen.find(text) != std::string::npos;
}

// On Linux the master side reports the settings of the terminal the program runs on, so this sees
// what the program itself has set.
bool Echoes(int master)
{
    termios settings{};
    EXPECT_EQ(tcgetattr(master, &settings), 0);
    return (settings.c_lflag & ECHO) != 0;
}

class PasswordPrompt : public TempFolderTest {};

TEST_F(PasswordPrompt, TurnsEchoOffAndCtrlCPutsItBack)
{
    DataFileSnapshot snapshot;
    // With a password in the file, export has to ask before it can read it.
    snapshot.Parameters.ApplicationPassword = "pw";
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    const std::string path = std::string(File("Clavorium.ini").fn_str());
    WriteBytes(path, AsString(EncipherDataFile(snapshot, context)));

    const std::string program = CLAVORIUM_CLI;
    int master = -1;
    // The child leads a new session with the pseudo-terminal as its controlling terminal, which is
    // why a control character written to master reaches it as a signal.
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl(program.c_str(), program.c_str(), "export", path.c_str(), nullptr);
        // Reached only if execl failed: the forked copy must not go on running the tests.
        _exit(127);
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    std::string seen;
    ASSERT_TRUE(WaitFor(master, "Password: ", seen)) << seen;
    // Checked without waiting, so echo has to be off before the prompt is written.
    EXPECT_FALSE(Echoes(master));
    const char interrupt = 3;  // Ctrl-C, turned into SIGINT by the terminal
    ASSERT_EQ(write(master, &interrupt, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Holds only when the signal itself ended the program; an ordinary exit with a code such as
    // 130 would fail here.
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_TRUE(Echoes(master));
    close(master);
}

// A job-control shell in miniature: runs the program as a job in a process
// group of its own, says "[stopped]" when the job stops, and continues it in
// the foreground once a line is typed. Never returns.
[[noreturn]] void RunAsJob(const std::string& program, const std::string& path)
{
    // Without this, the tcsetpgrp below that is called from the background would stop the shell
    // itself.
    signal(SIGTTOU, SIG_IGN);  // the shell hands the terminal to and fro
    const pid_t job = fork();
    if (job == 0) {
        // Parent and child both set the group, so it exists whichever of them runs first.
        setpgid(0, 0);
        tcsetpgrp(STDIN_FILENO, getpid());
        // An ignored signal stays ignored across exec, so the default is put back for the program,
        // after the child's own tcsetpgrp needed it ignored.
        signal(SIGTTOU, SIG_DFL);
        execl(program.c_str(), program.c_str(), "export", path.c_str(), nullptr);
        _exit(127);
    }
    setpgid(job, job);
    tcsetpgrp(STDIN_FILENO, job);
    int status = 0;
    // WUNTRACED makes this return on a stop as well as on an end.
    waitpid(job, &status, WUNTRACED);
    if (!WIFSTOPPED(status)) {
        // 100 says the job ended instead of stopping, 101 below that a signal killed it after it
        // went on.
        _exit(100);
    }
    tcsetpgrp(STDIN_FILENO, getpgrp());
    const char stopped[] = "[stopped]\n";
    (void)!write(STDOUT_FILENO, stopped, sizeof stopped - 1);
    char line[64];
    (void)!read(STDIN_FILENO, line, sizeof line);
    // The job gets the terminal before it wakes; in the background, turning echo off or reading
    // would stop it again.
    tcsetpgrp(STDIN_FILENO, job);
    kill(-job, SIGCONT);
    waitpid(job, &status, 0);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 101);
}

TEST_F(PasswordPrompt, CtrlZGivesTheEchoBackUntilTheJobContinues)
{
    DataFileSnapshot snapshot;
    snapshot.Parameters.ApplicationPassword = "pw";
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    const std::string path = std::string(File("Clavorium.ini").fn_str());
    WriteBytes(path, AsString(EncipherDataFile(snapshot, context)));

    int master = -1;
    const pid_t shell = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(shell, 0);
    if (shell == 0) {
        RunAsJob(CLAVORIUM_CLI, path);
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    std::string seen;
    ASSERT_TRUE(WaitFor(master, "Password: ", seen)) << seen;
    EXPECT_FALSE(Echoes(master));
    const char suspend = 26;  // Ctrl-Z, turned into SIGTSTP by the terminal
    ASSERT_EQ(write(master, &suspend, 1), 1);
    ASSERT_TRUE(WaitFor(master, "[stopped]", seen)) << seen;
    // The shell reports the stop only after it happened, so the echo must have been restored
    // before the program stopped.
    EXPECT_TRUE(Echoes(master));

    ASSERT_EQ(write(master, "fg\n", 3), 3);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // No output marks the moment echo goes off again, so the setting is polled.
    while (Echoes(master) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(Echoes(master));
    ASSERT_EQ(write(master, "pw\n", 3), 3);
    int status = 0;
    ASSERT_EQ(waitpid(shell, &status, 0), shell);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << seen;
    close(master);
}

// git gives the driver no standard input: it asks on the terminal itself.
TEST_F(PasswordPrompt, TheMergeDriverShowsItsPromptWhole)
{
    DataFileSnapshot snapshot;
    snapshot.Parameters.ApplicationPassword = "pw";
    const std::string ours = std::string(File("ours.ini").fn_str());
    const std::string theirs = std::string(File("theirs.ini").fn_str());
    for (const std::string& path : {ours, theirs}) {
        DataSession session(path);
        session.StartNew();
        session.Write(snapshot);
    }

    const std::string program = CLAVORIUM_CLI;
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        // ours.ini fills two of the three file arguments. The password is typed once below, and
        // that has to do for all of them.
        execl(program.c_str(), program.c_str(), "merge-driver", ours.c_str(), ours.c_str(),
              theirs.c_str(), nullptr);
        _exit(127);
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    std::string seen;
    ASSERT_TRUE(WaitFor(master, "(Clavorium data file): ", seen)) << seen;
    // Compares everything seen since the start, so a line before the prompt or a prompt written
    // twice fails.
    EXPECT_EQ(seen, "Password of the current branch's copy (Clavorium data file): ");
    EXPECT_FALSE(Echoes(master));
    ASSERT_EQ(write(master, "pw\n", 3), 3);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    close(master);
}

}  // namespace
