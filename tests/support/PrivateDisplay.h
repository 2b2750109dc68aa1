#pragma once

// An X display of the test's own under Xvfb, as a desktop has one, and what
// its clipboard holds, read with xclip.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class PrivateDisplay {
public:
    PrivateDisplay() = default;
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    ~PrivateDisplay() { Stop(); }

    // Starts the server and points DISPLAY at it; false when it did not start.
    bool Start()
    {
        int fds[2];
        if (pipe(fds) != 0) {
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // -noreset: a server that resets whenever its last client leaves
        // refuses the next one while it does.
        const char* argv[] = {"Xvfb",     "-displayfd", "3", "-nolisten",  "tcp",
                              "-noreset", "-screen",    "0", "320x240x24", nullptr};
        const int spawned = posix_spawnp(&Server, "Xvfb", &actions, nullptr,
                                         const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            Server = -1;
            close(fds[0]);
            return false;
        }
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            return false;
        }
        const char* display = std::getenv("DISPLAY");
        SavedDisplay = display != nullptr ? display : "";
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        SavedWayland = wayland != nullptr ? wayland : "";
        setenv("DISPLAY", (":" + number).c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        Environment = true;
        Clipboard();  // the display's first client waits for its set-up; no test should
        return true;
    }

    void Stop()
    {
        if (Server > 0) {
            kill(Server, SIGTERM);
            waitpid(Server, nullptr, 0);
            Server = -1;
        }
        if (Environment) {
            SavedDisplay.empty() ? unsetenv("DISPLAY") : setenv("DISPLAY", SavedDisplay.c_str(), 1);
            if (!SavedWayland.empty()) {
                setenv("WAYLAND_DISPLAY", SavedWayland.c_str(), 1);
            }
            Environment = false;
        }
    }

    static std::string Read(const std::string& command)
    {
        std::string text;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) {
            return text;
        }
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            text.append(buffer, n);
        }
        pclose(pipe);
        return text;
    }
    // What the clipboard gives for target; empty when nothing serves it.
    static std::string Clipboard(const std::string& target = "UTF8_STRING")
    {
        // A stuck owner must not hang the test.
        return Read("timeout 5 xclip -o -selection clipboard -t " + target + " 2>/dev/null");
    }
    static void SetClipboard(const std::string& text)
    {
        FILE* pipe = popen("xclip -selection clipboard", "w");
        ASSERT_NE(pipe, nullptr);
        fwrite(text.data(), 1, text.size(), pipe);
        pclose(pipe);
    }

private:
    pid_t Server = -1;
    bool Environment = false;
    std::string SavedDisplay;
    std::string SavedWayland;
};
