#pragma once

// clavorium-cli run as a user runs it: a process, its exit code and its output,
// in a fresh folder with a data file of known sites.
#include "DataFile.h"
#include "PlainText.h"
#include "TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

inline constexpr const char* kZone = "CET-1CEST,M3.5.0,M10.5.0/3";

struct CliRun {
    int Exit;
    std::string Out;
    std::string Err;
};

class Cli : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        setenv("TZ", kZone, 1);
        tzset();
    }

    // shellPrefix runs first in the same shell (a limit, for one); output is
    // where standard output goes, a file of the fixture's by default.
    CliRun Invoke(const std::string& arguments, const std::string& input = "",
                  const std::string& shellPrefix = "", const wxString& output = "")
    {
        WriteBytes(Io("stdin"), input);
        const std::string command = shellPrefix + "TZ='" + kZone + "' " + CLAVORIUM_CLI + " " +
                                    arguments + " < " + Quote(Io("stdin")) + " > " +
                                    Quote(output.empty() ? Io("out") : output) + " 2> " +
                                    Quote(Io("err"));
        const int status = std::system(("sh -c " + ShellQuote(command)).c_str());
        return {WEXITSTATUS(status), output.empty() ? ReadBytes(Io("out")) : std::string(),
                ReadBytes(Io("err"))};
    }

    // Starts a command in the background, its output in the fixture's files;
    // the process is clavorium-cli itself.
    pid_t Start(const std::string& arguments, const std::string& input)
    {
        WriteBytes(Io("stdin"), input);
        const std::string command = "exec " + std::string(CLAVORIUM_CLI) + " " + arguments + " < " +
                                    Quote(Io("stdin")) + " > " + Quote(Io("out")) + " 2> " +
                                    Quote(Io("err"));
        const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
        pid_t child = -1;
        EXPECT_EQ(
            posix_spawnp(&child, "sh", nullptr, nullptr, const_cast<char* const*>(argv), environ),
            0);
        return child;
    }
    // Waits for a command started so; its exit code, or 128 and the signal that ended it.
    static int Finish(pid_t child)
    {
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The process's own files live apart from the data folder it locks.
    wxString Io(const char* name)
    {
        if (!wxDirExists(File("io"))) {
            wxMkdir(File("io"));
        }
        return File("io/") + name;
    }

    static std::string ShellQuote(const std::string& text)
    {
        std::string quoted = "'";
        for (const char c : text) {
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        return quoted + "'";
    }
    static std::string Quote(const wxString& path)
    {
        return ShellQuote(std::string(path.utf8_str()));
    }

    wxString DataPath() { return File("Clavorium.ini"); }

    wxString WriteDataFile(const DataFileSnapshot& snapshot, const std::string& key = "")
    {
        BlowfishContext context;
        if (key.empty()) {
            BlowfishInit(context, 0, 0);
        } else {
            BlowfishInit(context, 0, 0, key);
        }
        WriteBytes(DataPath(), AsString(EncipherDataFile(snapshot, context)));
        return DataPath();
    }

    ParsedDataFile ReadBack()
    {
        BlowfishContext context;
        BlowfishInit(context, 0, 0);
        return ReadDataFile(DataPath(), context);
    }

    static DataFileSnapshot Sample(std::vector<SiteRecord> sites = DefaultSites())
    {
        DataFileSnapshot s;
        s.Parameters = {"",
                        "1.634 2026-03-14 21:30",
                        "top secret",
                        "120",
                        "15",
                        "3",
                        "OuiAfficher",
                        "11",
                        "NON",
                        "10",
                        "03"};
        s.LoginIds = {"ann", "bob"};
        s.Sites = std::move(sites);
        return s;
    }
    static std::vector<SiteRecord> DefaultSites()
    {
        return {{"Bank", "https://b", "ann", "p,\"q\"", "2026-01-01T00:00:00", "EmptyData", 3},
                {"Shop", "", "bob", wxString::FromUTF8("€uro"), "2026-02-02T00:00:00",
                 "line1\nline2", 0}};
    }
};
