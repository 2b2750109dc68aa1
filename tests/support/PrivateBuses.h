/*
 * Runs two private dbus-daemons, points the process environment at them and puts services on them
 * for a test to talk to. Start has to come first: the children of Mock and Serve and the gdbus
 * commands of Call find their bus through the two address variables it sets. Spawn records the
 * daemons and services alike in one list, which Stop walks backwards before it puts the old
 * addresses back. Mock and Serve learn that a service is ready by asking the bus, again and again,
 * whether its name has an owner.
 */
#pragma once

// A session bus and a "system" bus of the test's own (two dbus-daemons with
// the session configuration, never the machine's), and services mocked on
// them by python3-dbusmock. gdbus drives the mocks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

class PrivateBuses {
public:
    enum class Bus { Session, System };

    PrivateBuses() = default;
    PrivateBuses(const PrivateBuses&) = delete;
    PrivateBuses& operator=(const PrivateBuses&) = delete;
    ~PrivateBuses() { Stop(); }

    // Starts both daemons and points the environment at them.
    bool Start()
    {
        // Taken before anything can fail, because Stop restores both variables even after a Start
        // that returned false.
        SavedSession = Saved("DBUS_SESSION_BUS_ADDRESS");
        SavedSystem = Saved("DBUS_SYSTEM_BUS_ADDRESS");
        const std::string session = StartDaemon();
        const std::string system = StartDaemon();
        // An empty address means that a daemon gave none. The environment is then left as it was,
        // and a daemon that did start stays in Children until Stop.
        if (session.empty() || system.empty()) {
            return false;
        }
        setenv("DBUS_SESSION_BUS_ADDRESS", session.c_str(), 1);
        setenv("DBUS_SYSTEM_BUS_ADDRESS", system.c_str(), 1);
        return true;
    }

    void Stop()
    {
        // Newest first: the daemons were spawned before the services, so each service ends while
        // its bus is still there. waitpid reaps the child, so no zombie stays behind.
        for (auto it = Children.rbegin(); it != Children.rend(); ++it) {
            kill(*it, SIGTERM);
            waitpid(*it, nullptr, 0);
        }
        // Emptied so that a second Stop, such as the destructor's after an explicit one, does not
        // signal process ids the system may have given to others.
        Children.clear();
        Restore("DBUS_SESSION_BUS_ADDRESS", SavedSession);
        Restore("DBUS_SYSTEM_BUS_ADDRESS", SavedSystem);
    }

    // python3 -m dbusmock with arguments, until name is owned on the bus.
    bool Mock(Bus bus, const std::string& name, const std::vector<std::string>& arguments)
    {
        // Debian's python3, which has python3-dbusmock, whatever else is first on PATH.
        std::vector<std::string> argv{"/usr/bin/python3", "-m", "dbusmock"};
        if (bus == Bus::System) {
            argv.push_back("--system");
        }
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        if (Spawn(argv, -1) < 0) {
            return false;
        }
        // The deadline is looked at only between probes, and a probe may itself take up to the 10
        // seconds Call allows, so failure can come later than 15 seconds.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!HasOwner(bus, name)) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Any program that serves name on the bus, until it does.
    bool Serve(Bus bus, const std::string& name, const std::vector<std::string>& argv)
    {
        // This catches only a program that cannot be started. One that starts and then exits early
        // shows up as a name without an owner, once the deadline has passed.
        if (Spawn(argv, -1) < 0) {
            return false;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!HasOwner(bus, name)) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // A mock with no methods, for a service that only sends signals.
    bool MockService(Bus bus, const std::string& name, const std::string& path,
                     const std::string& interface)
    {
        // The name goes in twice: once for Mock to wait for, once as the first argument of
        // dbusmock.
        return Mock(bus, name, {name, path, interface});
    }

    bool HasOwner(Bus bus, const std::string& name)
    {
        // gdbus prints the reply as (true,) or (false,), so looking for the word is enough; empty
        // output counts as no owner.
        return Call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                    "org.freedesktop.DBus.NameHasOwner", name)
                   .find("true") != std::string::npos;
    }

    // gdbus call; arguments as gdbus takes them, already quoted for the shell.
    static std::string Call(Bus bus, const std::string& destination, const std::string& path,
                            const std::string& method, const std::string& arguments = "")
    {
        // The shell splits this line, so the arguments must carry their own quotes. Error output
        // joins the text, so a failed call returns its message.
        const std::string command = std::string("timeout 10 gdbus call ") +
                                    (bus == Bus::System ? "--system" : "--session") + " --dest " +
                                    destination + " --object-path " + path + " --method " + method +
                                    " " + arguments + " 2>&1";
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

    // Emits a signal from a mock's object.
    static std::string Emit(Bus bus, const std::string& name, const std::string& path,
                            const std::string& interface, const std::string& member,
                            const std::string& signature, const std::string& values)
    {
        // Signature and values are quoted so that each arrives as one argument: s and ['x'] become
        // 's' "['x']".
        return Call(bus, name, path, "org.freedesktop.DBus.Mock.EmitSignal",
                    interface + " " + member + " '" + signature + "' \"" + values + "\"");
    }

private:
    static std::string Saved(const char* name)
    {
        const char* value = std::getenv(name);
        // Copied into a string, since a later setenv may invalidate the pointer. Unset and empty
        // both become "", which Restore turns into unset.
        return value != nullptr ? value : "";
    }
    static void Restore(const char* name, const std::string& value)
    {
        value.empty() ? unsetenv(name) : setenv(name, value.c_str(), 1);
    }

    // Starts a child; with outFd >= 0 its standard output goes there.
    pid_t Spawn(const std::vector<std::string>& arguments, int outFd)
    {
        std::vector<char*> argv;
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (outFd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        }
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t child = -1;
        // posix_spawnp returns the error number itself, and looks along PATH when the name has no
        // slash.
        const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            return -1;
        }
        Children.push_back(child);
        return child;
    }

    std::string StartDaemon()
    {
        int fds[2];
        if (pipe(fds) != 0) {
            return {};
        }
        // The daemon prints its address on descriptor 1, which Spawn has made the pipe. With
        // --nofork the recorded process id is the daemon's own.
        const pid_t daemon = Spawn(
            {"dbus-daemon", "--session", "--nofork", "--nosyslog", "--print-address=1"}, fds[1]);
        // With our copy of the write end open, the read below would never see the end of the pipe
        // if the daemon died.
        close(fds[1]);
        std::string address;
        char c = 0;
        // Stops at the line feed: the daemon keeps its output open, so reading on to the end would
        // block.
        while (daemon > 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
            address += c;
        }
        close(fds[0]);
        return address;
    }

    std::vector<pid_t> Children;
    std::string SavedSession;
    std::string SavedSystem;
};
