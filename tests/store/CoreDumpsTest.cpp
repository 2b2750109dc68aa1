#include "CoreDumps.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// In a child, so the test run itself keeps its core dumps for debugging.
TEST(CoreDumps, AreOffOnceDisabled)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit core{};
        const bool disabled = DisableCoreDumps();
        const bool ok = disabled && prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 &&
                        getrlimit(RLIMIT_CORE, &core) == 0 && core.rlim_cur == 0 &&
                        core.rlim_max == 0;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
