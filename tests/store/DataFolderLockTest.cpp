/*
 * Checks that a folder lock has one holder at a time, goes when its holder is destroyed or killed,
 * and reports a folder it cannot lock as a failure of its own. Most attempts are temporary
 * objects, so a lock won by one is dropped again at the end of its statement. The holder that dies
 * is a forked child, which tells the parent through a pipe when it has tried the lock.
 */
#include "DataFolderLock.h"
#include "TempFolder.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class FolderLock : public TempFolderTest {};

TEST_F(FolderLock, OneHolderAtATimeWhateverThePath)
{
    const std::string link = std::string(Folder.fn_str()) + "-link";
    ASSERT_EQ(symlink(Folder.fn_str(), link.c_str()), 0);
    {
        const DataFolderLock first(Folder);
        ASSERT_TRUE(first.Held()) << first.Problem();
        // The first lock is still in scope, so each of these must fail, though the same process
        // asks and the paths are spelled differently.
        EXPECT_EQ(DataFolderLock(Folder).Status(), DataFolderLock::State::HeldElsewhere);
        EXPECT_EQ(DataFolderLock(link).Status(), DataFolderLock::State::HeldElsewhere);
        EXPECT_EQ(DataFolderLock(Folder + "/./").Status(), DataFolderLock::State::HeldElsewhere);
    }
    EXPECT_TRUE(DataFolderLock(link).Held());  // released with its holder
    unlink(link.c_str());
}

TEST_F(FolderLock, TheKernelReleasesItWhenTheHolderDies)
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const DataFolderLock held(Folder);
        const char answer = held.Held() ? 'y' : 'n';
        (void)!write(ready[1], &answer, 1);
        pause();  // killed below, with no chance to clean up
        _exit(0);
    }
    char answer = 0;
    // The read blocks until the child has tried the lock, so the parent's own attempt cannot come
    // first and win.
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'y');
    EXPECT_EQ(DataFolderLock(Folder).Status(), DataFolderLock::State::HeldElsewhere);
    kill(child, SIGKILL);
    // kill only sends the signal. Waiting for the child makes sure it has ended, and its lock with
    // it, before the next attempt.
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(DataFolderLock(Folder).Held());
    close(ready[0]);
    close(ready[1]);
}

struct Unlockable {
    const char* Name;
    // Gets the temporary folder and sets up its "data" child, the folder the test then tries to
    // lock.
    void (*Prepare)(const std::string& folder);
    const char* Problem;
};

void PrintTo(const Unlockable& c, std::ostream* out)
{
    *out << c.Name;
}

class CannotLock : public FolderLock, public ::testing::WithParamInterface<Unlockable> {};

TEST_P(CannotLock, SaysWhyAndIsNotMistakenForAnotherHolder)
{
    GetParam().Prepare(std::string(Folder.fn_str()));
    const DataFolderLock lock(Folder + "/data");
    EXPECT_EQ(lock.Status(), DataFolderLock::State::Failed);
    // rfind with position 0 can only match at the start, so the problem must begin with the
    // expected words and may go on with details.
    EXPECT_EQ(lock.Problem().rfind(GetParam().Problem, 0), 0u) << lock.Problem();
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, CannotLock,
    ::testing::Values(
        Unlockable{"MissingFolder", [](const std::string&) {}, "cannot open the lock file"},
        Unlockable{"LockFileIsALink",
                   [](const std::string& f) {
                       ASSERT_EQ(mkdir((f + "/data").c_str(), 0700), 0);
                       // Opening /dev/null through the link would succeed, so the expected failure
                       // shows that the link is not followed.
                       ASSERT_EQ(symlink("/dev/null", (f + "/data/Clavorium.lock").c_str()), 0);
                   },
                   "cannot open the lock file"},
        Unlockable{"LockFileIsAFolder",
                   [](const std::string& f) {
                       ASSERT_EQ(mkdir((f + "/data").c_str(), 0700), 0);
                       ASSERT_EQ(mkdir((f + "/data/Clavorium.lock").c_str(), 0700), 0);
                   },
                   "cannot open the lock file"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
