// The password prompt on a real terminal: a pseudo-terminal the test drives.
#include "DataFile.h"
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
        const auto n = read(master, buffer, sizeof buffer);
        if (n > 0) {
            seen.append(buffer, static_cast<std::size_t>(n));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return seen.find(text) != std::string::npos;
}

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
    snapshot.Parameters.ApplicationPassword = "pw";
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    const std::string path = std::string(File("Clavorium.ini").fn_str());
    WriteBytes(path, EncipherDataFile(snapshot, context));

    const std::string program = CLAVORIUM_CLI;
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl(program.c_str(), program.c_str(), "export", path.c_str(), nullptr);
        _exit(127);
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    std::string seen;
    ASSERT_TRUE(WaitFor(master, "Password: ", seen)) << seen;
    EXPECT_FALSE(Echoes(master));
    const char interrupt = 3;  // Ctrl-C, turned into SIGINT by the terminal
    ASSERT_EQ(write(master, &interrupt, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_TRUE(Echoes(master));
    close(master);
}

}  // namespace
