/*
 * Checks the lock that lets one holder at a time work on a data folder. Its file lies outside that
 * folder, in a runtime or cache folder, and its name follows from the data folder itself, so
 * different spellings of the path meet at the same file. A DataFolderLock tries to lock as it is
 * built, then tells whether it holds the lock, another does or locking failed, and lets go when
 * destroyed. The fixture gives a test its own folders and points XDG_RUNTIME_DIR at one of them,
 * which keeps the tests away from a running program's locks.
 */
#include "DataFolderLock.h"
#include "TempFolder.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Sets an environment variable for one test, and puts it back afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : Name(name)
    {
        if (const char* old = std::getenv(name)) {
            // Copied at once, since a later setenv may invalidate the pointer from getenv. An
            // unset variable leaves Old without a value, which the destructor tells apart from one
            // set to an empty string.
            Old = old;
        }
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable() { Old ? setenv(Name, Old->c_str(), 1) : unsetenv(Name); }

private:
    const char* Name;
    std::optional<std::string> Old;
};

// A data folder, and a runtime folder of the test's own for the locks.
class FolderLock : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Data = Folder + "/data";
        Runtime = Folder + "/run";
        ASSERT_EQ(mkdir(Data.fn_str(), 0700), 0);
        ASSERT_EQ(mkdir(Runtime.fn_str(), 0700), 0);
        RuntimeVariable.emplace("XDG_RUNTIME_DIR", std::string(Runtime.fn_str()));
    }
    void TearDown() override
    {
        // Restored before the base class tears down, so that the variable does not go on naming a
        // folder of a finished test.
        RuntimeVariable.reset();
        TempFolderTest::TearDown();
    }

    // Counts files and folders, hidden ones too, but not the dot entries. A folder that cannot be
    // opened counts as 0.
    static std::size_t EntriesIn(const wxString& folder)
    {
        wxDir dir(folder);
        std::size_t count = 0;
        wxString name;
        for (bool more = dir.IsOpened() && dir.GetFirst(&name, "", wxDIR_DEFAULT | wxDIR_HIDDEN);
             more; more = dir.GetNext(&name)) {
            ++count;
        }
        return count;
    }

    wxString Data;
    wxString Runtime;
    std::optional<ScopedVariable> RuntimeVariable;
};

TEST_F(FolderLock, OneHolderAtATimeWhateverThePath)
{
    const std::string link = std::string(Folder.fn_str()) + "/link";
    ASSERT_EQ(symlink(Data.fn_str(), link.c_str()), 0);
    {
        const DataFolderLock first(Data);
        ASSERT_TRUE(first.Held()) << first.Problem();
        // These temporary locks are gone by the end of their statement, and their going must not
        // free the first. They are made in the same process, where fcntl record locks would not
        // conflict, so the lock has to be of a kind that does.
        EXPECT_EQ(DataFolderLock(Data).Status(), DataFolderLock::State::HeldElsewhere);
        EXPECT_EQ(DataFolderLock(link).Status(), DataFolderLock::State::HeldElsewhere);
        EXPECT_EQ(DataFolderLock(Data + "/./").Status(), DataFolderLock::State::HeldElsewhere);
        EXPECT_EQ(DataFolderLock::LockFileFor(link), DataFolderLock::LockFileFor(Data));
    }
    EXPECT_TRUE(DataFolderLock(link).Held());  // released with its holder
}

TEST_F(FolderLock, LivesInTheRuntimeFolderAndLeavesNothingBehind)
{
    {
        const DataFolderLock lock(Data, "import");
        ASSERT_TRUE(lock.Held()) << lock.Problem();
        EXPECT_EQ(EntriesIn(Data), 0u);  // nothing a sync tool or git could carry
        const wxString file = DataFolderLock::LockFileFor(Data);
        EXPECT_TRUE(file.StartsWith(Runtime + "/clavorium/")) << file;
        // The second constructor argument is stored with a line feed; Holder gives it back without
        // one, as the next test shows.
        EXPECT_EQ(TempFolderTest::ReadBytes(file), "import\n");
        struct stat info {};
        ASSERT_EQ(stat((Runtime + "/clavorium").fn_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    EXPECT_EQ(EntriesIn(Data), 0u);
    EXPECT_EQ(EntriesIn(Runtime + "/clavorium"), 0u);
}

TEST_F(FolderLock, SaysWhoHoldsIt)
{
    const DataFolderLock import(Data, "import");
    const DataFolderLock second(Data);
    EXPECT_EQ(second.Status(), DataFolderLock::State::HeldElsewhere);
    EXPECT_EQ(second.Holder(), "import");
}

// Syncthing puts a file it received in place of the one there: whatever it
// writes in the data folder, the lock holds.
TEST_F(FolderLock, AFileReplacedInTheDataFolderDoesNotDefeatIt)
{
    const DataFolderLock held(Data);
    ASSERT_TRUE(held.Held());
    for (const char* name : {"Clavorium.lock", "Clavorium.ini"}) {
        // Renaming over a name puts another inode there, and a lock on the old one would no longer
        // stop whoever opens the name. The lock must therefore not rest on either of these files.
        TempFolderTest::WriteBytes(Data + "/.syncthing.tmp", "clavorium\n");
        ASSERT_EQ(rename((Data + "/.syncthing.tmp").fn_str(), (Data + "/" + name).fn_str()), 0);
        EXPECT_EQ(DataFolderLock(Data).Status(), DataFolderLock::State::HeldElsewhere) << name;
    }
}

TEST_F(FolderLock, FallsBackToTheCacheFolderWithoutARuntimeFolder)
{
    // Unsetting the variable does not take this folder away, so on such a login the fallback to
    // the cache cannot be shown.
    if (wxDirExists(wxString::Format("/run/user/%u", static_cast<unsigned>(geteuid())))) {
        GTEST_SKIP() << "this login has a runtime folder of its own";
    }
    // Goes out of scope before TearDown, so the fixture's value comes back first and then the one
    // from before the test.
    const ScopedVariable noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    // The test does not create this folder, so the lock has to.
    const ScopedVariable cache("XDG_CACHE_HOME", std::string((Folder + "/cache").fn_str()));
    {
        const DataFolderLock lock(Data);
        ASSERT_TRUE(lock.Held()) << lock.Problem();
        EXPECT_TRUE(DataFolderLock::LockFileFor(Data).StartsWith(Folder + "/cache/clavorium/"));
        EXPECT_TRUE(wxFileExists(DataFolderLock::LockFileFor(Data)));
        EXPECT_EQ(DataFolderLock(Data).Status(), DataFolderLock::State::HeldElsewhere);
    }
    EXPECT_EQ(EntriesIn(Folder + "/cache/clavorium"), 0u);
}

TEST_F(FolderLock, TheKernelReleasesItWhenTheHolderDies)
{
    // The pipe makes the parent wait until the child has tried to lock; without it the check below
    // could come too early. The child answers with a byte because a gtest failure in it would not
    // reach the parent.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const DataFolderLock held(Data);
        const char answer = held.Held() ? 'y' : 'n';
        (void)!write(ready[1], &answer, 1);
        pause();  // killed below, with no chance to clean up
        _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'y');
    EXPECT_EQ(DataFolderLock(Data).Status(), DataFolderLock::State::HeldElsewhere);
    // SIGKILL lets no destructor run, so nothing in the child removes the lock file. Once waitpid
    // returns, the child is dead and its descriptors are closed, and the next lock has to succeed
    // in spite of a leftover.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(DataFolderLock(Data).Held());
    close(ready[0]);
    close(ready[1]);
}

// A child forked by the holder (a test's, a helper's) that ends does not take
// the holder's file away.
TEST_F(FolderLock, AForkedChildLeavesTheHoldersFile)
{
    const DataFolderLock held(Data);
    ASSERT_TRUE(held.Held());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Runs the destructor as a normal end of the child would; _exit then skips a second
        // destruction and the exit handlers. A forked child shares the parent's open file
        // descriptions, so an explicit flock unlock here would free the lock for the parent as
        // well.
        held.~DataFolderLock();
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(wxFileExists(DataFolderLock::LockFileFor(Data)));
    EXPECT_EQ(DataFolderLock(Data).Status(), DataFolderLock::State::HeldElsewhere);
}

TEST_F(FolderLock, AnEarlierReleasesLeftoverIsRemovedAndItsHeldLockRespected)
{
    const wxString legacy = Data + "/" + DataFolderLock::LegacyFileName;
    TempFolderTest::WriteBytes(legacy, "clavorium\n");
    {
        // An earlier release running on the folder holds its lock there.
        const int old = open(legacy.fn_str(), O_RDWR);
        ASSERT_GE(old, 0);
        // A flock belongs to the open file description, so one taken through this separate open
        // conflicts just as another process's would.
        ASSERT_EQ(flock(old, LOCK_EX | LOCK_NB), 0);
        const DataFolderLock lock(Data);
        EXPECT_EQ(lock.Status(), DataFolderLock::State::HeldElsewhere);
        EXPECT_EQ(lock.Holder(), "clavorium");
        EXPECT_TRUE(wxFileExists(legacy));
        EXPECT_EQ(EntriesIn(Runtime + "/clavorium"), 0u);
        // Closing the descriptor drops the flock but leaves the file, now a leftover that nobody
        // holds.
        close(old);
    }
    {
        const DataFolderLock lock(Data);
        EXPECT_TRUE(lock.Held()) << lock.Problem();
        EXPECT_FALSE(wxFileExists(legacy));
    }
    // A link of that name is nobody's lock, and not the program's to remove.
    ASSERT_EQ(symlink("/dev/null", legacy.fn_str()), 0);
    const DataFolderLock lock(Data);
    EXPECT_TRUE(lock.Held()) << lock.Problem();
    struct stat info {};
    EXPECT_EQ(lstat(legacy.fn_str(), &info), 0);
}

struct Unlockable {
    const char* Name;
    void (*Prepare)(const wxString& data, const wxString& runtime);
    // The start of the expected message; what follows it is not checked.
    const char* Problem;
};

void PrintTo(const Unlockable& c, std::ostream* out)
{
    *out << c.Name;
}

class CannotLock : public FolderLock, public ::testing::WithParamInterface<Unlockable> {};

TEST_P(CannotLock, SaysWhyAndIsNotMistakenForAnotherHolder)
{
    GetParam().Prepare(Data, Runtime);
    // SetUp does not create inner, so the case that prepares nothing finds the folder missing.
    const DataFolderLock lock(Data + "/inner");
    EXPECT_EQ(lock.Status(), DataFolderLock::State::Failed);
    EXPECT_EQ(lock.Problem().rfind(GetParam().Problem, 0), 0u) << lock.Problem();
}

// The cases that put something in the lock file's place need the name the lock will pick. They
// create inner first, so that its path exists when the name is worked out.
wxString LockFileOfInner(const wxString& data)
{
    return DataFolderLock::LockFileFor(data + "/inner");
}

// A link is refused even where its target would do: elsewhere is a real folder with mode 0700, and
// /dev/null can be opened. LockFolderIsAFile asks only for a message starting with "cannot ",
// which leaves open the step that fails.
INSTANTIATE_TEST_SUITE_P(
    Reasons, CannotLock,
    ::testing::Values(Unlockable{"MissingFolder", [](const wxString&, const wxString&) {},
                                 "cannot find the data folder"},
                      Unlockable{"LockFolderIsAFile",
                                 [](const wxString& data, const wxString& runtime) {
                                     // ASSERT_EQ returns from the function it stands in, so a
                                     // failure here ends the lambda and not the test body.
                                     ASSERT_EQ(mkdir((data + "/inner").fn_str(), 0700), 0);
                                     TempFolderTest::WriteBytes(runtime + "/clavorium", "");
                                 },
                                 "cannot "},
                      Unlockable{
                          "LockFolderIsALink",
                          [](const wxString& data, const wxString& runtime) {
                              ASSERT_EQ(mkdir((data + "/inner").fn_str(), 0700), 0);
                              ASSERT_EQ(mkdir((runtime + "/elsewhere").fn_str(), 0700), 0);
                              ASSERT_EQ(symlink("elsewhere", (runtime + "/clavorium").fn_str()), 0);
                          },
                          "cannot open the lock folder"},
                      Unlockable{"LockFileIsALink",
                                 [](const wxString& data, const wxString& runtime) {
                                     ASSERT_EQ(mkdir((data + "/inner").fn_str(), 0700), 0);
                                     ASSERT_EQ(mkdir((runtime + "/clavorium").fn_str(), 0700), 0);
                                     ASSERT_EQ(symlink("/dev/null", LockFileOfInner(data).fn_str()),
                                               0);
                                 },
                                 "cannot open the lock file"},
                      Unlockable{"LockFileIsAFolder",
                                 [](const wxString& data, const wxString& runtime) {
                                     ASSERT_EQ(mkdir((data + "/inner").fn_str(), 0700), 0);
                                     ASSERT_EQ(mkdir((runtime + "/clavorium").fn_str(), 0700), 0);
                                     ASSERT_EQ(mkdir(LockFileOfInner(data).fn_str(), 0700), 0);
                                 },
                                 "cannot open the lock file"}),
    [](const auto& info) { return std::string(info.param.Name); });

struct Place {
    const char* Name;
    const char* Runtime;
    const char* CacheHome;
    const char* Expected;
};

void PrintTo(const Place& p, std::ostream* out)
{
    *out << p.Name;
}

class LockPlace : public ::testing::TestWithParam<Place> {};

// ChooseLockFolder is given its three values as arguments, so the choice can be tried with folders
// that need not exist.
TEST_P(LockPlace, IsTheRuntimeFolderElseTheCache)
{
    EXPECT_EQ(ChooseLockFolder(GetParam().Runtime, GetParam().CacheHome, "/home/ann"),
              GetParam().Expected);
}

// A relative path counts as not set, as the XDG base directory rules ask: run with no cache folder
// gives /home/ann/.cache/clavorium. A trailing slash is not doubled, so /run/user/1000/ leads to
// the same folder as /run/user/1000.
INSTANTIATE_TEST_SUITE_P(
    Choices, LockPlace,
    ::testing::Values(Place{"Runtime", "/run/user/1000", "/c", "/run/user/1000/clavorium"},
                      Place{"RuntimeWithSlash", "/run/user/1000/", "", "/run/user/1000/clavorium"},
                      Place{"NoRuntime", "", "/home/ann/c", "/home/ann/c/clavorium"},
                      Place{"RelativeRuntime", "run", "", "/home/ann/.cache/clavorium"},
                      Place{"RelativeCache", "", "c", "/home/ann/.cache/clavorium"},
                      Place{"Neither", "", "", "/home/ann/.cache/clavorium"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
