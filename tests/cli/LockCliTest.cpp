// The data folder's lock, taken by the commands that write: nothing of it in
// the data folder, nothing left anywhere once the command has ended.
#include "CliRun.h"
#include "DataFolderLock.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

std::set<wxString> NamesIn(const wxString& folder)
{
    std::set<wxString> names;
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.IsOpened() && dir.GetFirst(&name, "", wxDIR_DEFAULT | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name)) {
        names.insert(name);
    }
    return names;
}

// The commands run with a runtime folder of the test's own, apart from the data folder.
class LockCli : public Cli {
protected:
    void SetUp() override
    {
        Cli::SetUp();
        Runtime = Io("run");
        ASSERT_TRUE(wxMkdir(Runtime, 0700));
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
            OldRuntime = old;
        }
        setenv("XDG_RUNTIME_DIR", Runtime.fn_str(), 1);
        WriteDataFile(Sample());
        WriteBytes(File("sites.csv"), "name,url,username,password,note\nMail,,ann,pw,\n");
    }
    void TearDown() override
    {
        OldRuntime ? setenv("XDG_RUNTIME_DIR", OldRuntime->c_str(), 1)
                   : unsetenv("XDG_RUNTIME_DIR");
        Cli::TearDown();
    }

    wxString Runtime;
    std::optional<std::string> OldRuntime;
};

struct Writing {
    const char* Name;
    const char* Arguments;  // DATA stands for the data file's path, CSV for a CSV file's
    const char* Input;
    int Exit;
};

void PrintTo(const Writing& w, std::ostream* out)
{
    *out << w.Name;
}

class WritingCommand : public LockCli, public ::testing::WithParamInterface<Writing> {};

TEST_P(WritingCommand, LeavesNoLockAnywhere)
{
    wxString arguments = GetParam().Arguments;
    arguments.Replace("DATA", Quote(DataPath()));
    arguments.Replace("MISSING", Quote(File("missing.ini")));
    arguments.Replace("CSV", Quote(File("sites.csv")));
    arguments.Replace("NOCSV", Quote(File("nothing.csv")));
    const std::set<wxString> before = NamesIn(Folder);

    const CliRun run = Invoke(std::string(arguments.utf8_str()), GetParam().Input);
    EXPECT_EQ(run.Exit, GetParam().Exit) << run.Err;
    EXPECT_EQ(NamesIn(Folder), before);
    EXPECT_EQ(NamesIn(Runtime + "/clavorium"), std::set<wxString>{});
}

INSTANTIATE_TEST_SUITE_P(
    Commands, WritingCommand,
    ::testing::Values(Writing{"Import", "import DATA CSV", "top secret\n", 0},
                      Writing{"ImportIntoAMissingFile", "import MISSING CSV", "top secret\n", 1},
                      Writing{"ImportOfAMissingFile", "import DATA NOCSV", "top secret\n", 1},
                      Writing{"ImportWithAWrongPassword", "import DATA CSV", "wrong\n", 2},
                      Writing{"Protect", "protect off DATA", "top secret\n", 0},
                      Writing{"ProtectAMissingFile", "protect on MISSING", "top secret\n", 1},
                      Writing{"MergeAMissingOther", "merge DATA MISSING", "top secret\n", 1}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(LockCli, AWritingCommandIsRefusedWhileTheProgramHoldsTheLock)
{
    const DataFolderLock program(Folder);
    ASSERT_TRUE(program.Held());
    EXPECT_TRUE(DataFolderLock::LockFileFor(Folder).StartsWith(Runtime)) << "not the test's own";
    // A sync tool replacing a file in the folder changes nothing.
    WriteBytes(File("Clavorium.lock"), "");
    const CliRun run =
        Invoke("import " + Quote(DataPath()) + " " + Quote(File("sites.csv")), "top secret\n");
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Err,
              "clavorium-cli: Clavorium is running on this data folder; close it first.\n");
}

// An earlier release's lock file, left in a synced folder, is no lock: a
// command that writes removes it.
TEST_F(LockCli, AnEarlierReleasesLockFileLeftBehindIsRemoved)
{
    WriteBytes(File("Clavorium.lock"), "clavorium\n");
    const CliRun run =
        Invoke("import " + Quote(DataPath()) + " " + Quote(File("sites.csv")), "top secret\n");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_FALSE(wxFileExists(File("Clavorium.lock")));
}

}  // namespace
