// The second start with large heap pages: when it is asked for, and that the
// user's environment comes back as it was.
#include "CliRun.h"
#include "DataSession.h"
#include "LargePages.h"

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <thread>

namespace {

// Each row gives the tunables already set, the text of the kernel's setting and the file size. The
// limit is inclusive: LargePagesFrom bytes earn a second start, one byte fewer does not.
TEST(LargePages, AskedForOnlyWhenTheFilesAreLongAndTheKernelLeavesItToTheProgram)
{
    // The brackets mark the mode in force, so the same three words give another answer when the
    // brackets move.
    const std::string_view madvise = "always [madvise] never\n";
    const struct {
        const char* Current;
        std::string_view Kernel;
        std::uintmax_t Bytes;
        // The whole new value for GLIBC_TUNABLES, with the user's own tunables kept in front of a
        // colon, or nullopt when no second start is wanted.
        std::optional<std::string> Expected;
    } cases[] = {
        {nullptr, madvise, LargePagesFrom, "glibc.malloc.hugetlb=1"},
        {"", madvise, LargePagesFrom, "glibc.malloc.hugetlb=1"},
        {"glibc.mem.tagging=0", madvise, 1u << 30, "glibc.mem.tagging=0:glibc.malloc.hugetlb=1"},
        {nullptr, madvise, LargePagesFrom - 1, std::nullopt},
        {nullptr, "[always] madvise never\n", 1u << 30, std::nullopt},
        {nullptr, "always madvise [never]\n", 1u << 30, std::nullopt},
        {nullptr, "", 1u << 30, std::nullopt},  // no such setting on this kernel
        {"glibc.malloc.hugetlb=0", madvise, 1u << 30, std::nullopt},
        {"glibc.malloc.hugetlb=1", madvise, 1u << 30, std::nullopt},  // started so already
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LargePageTunables(c.Current, c.Kernel, c.Bytes), c.Expected)
            << (c.Current != nullptr ? c.Current : "(unset)") << " | " << c.Kernel << " | "
            << c.Bytes;
    }
}

// Plays the second run inside the test process: both variables are set as the first run would
// leave them, then the call has to return and not start the program again.
TEST(LargePages, TheSecondRunPutsTheUsersTunablesBack)
{
    char program[] = "clavorium-cli";
    char* argv[] = {program, nullptr};
    for (const char* before : {"glibc.mem.tagging=0", ""}) {
        const bool wasSet = *before != '\0';
        setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1);
        // The marker holds "=" and the old value, or nothing when the variable was unset.
        // "=glibc.mem.tagging=0" therefore brings back glibc.mem.tagging=0, while an empty marker
        // means GLIBC_TUNABLES must go away altogether.
        setenv("CLAVORIUM_TUNABLES_GIVEN", wasSet ? (std::string("=") + before).c_str() : "", 1);
        StartWithLargePagesWhenWorthIt(1, argv);
        const char* now = std::getenv("GLIBC_TUNABLES");
        if (wasSet) {
            ASSERT_NE(now, nullptr);
            EXPECT_STREQ(now, before);
        } else {
            EXPECT_EQ(now, nullptr);
        }
        EXPECT_EQ(std::getenv("CLAVORIUM_TUNABLES_GIVEN"), nullptr);
    }
    unsetenv("GLIBC_TUNABLES");
}

// Reads to the end of the stream without asking for a size, which files under /proc and /sys do
// not report usefully. A file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// A long sealed file read by the command line, caught while it waits for the
// password: the process asked for large pages once, and still reads the file.
TEST_F(Cli, ALongFileIsReadInASecondStartWithLargePages)
{
    if (ReadAll("/sys/kernel/mm/transparent_hugepage/enabled").find("[madvise]") ==
        std::string::npos) {
        GTEST_SKIP() << "this kernel does not leave large pages to the program";
    }
    DataSession sealed(DataPath());
    sealed.StartNew();
    DataFileSnapshot snapshot = Sample({});
    // 600 records with 9000 filler characters each make about 5.4 million characters; the size
    // check below confirms that this reaches the limit.
    for (int i = 0; i < 600; ++i) {
        snapshot.Sites.push_back({wxString::Format("site %03d", i), "", "ann", "secret",
                                  "2026-01-01 00:00:00", wxString('x', 9000), 0});
    }
    sealed.Write(snapshot);
    struct stat file {};
    ASSERT_EQ(stat(DataPath().fn_str(), &file), 0);
    ASSERT_GE(static_cast<std::uintmax_t>(file.st_size), LargePagesFrom);

    const std::string fifo(Io("password").utf8_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // exec keeps the process id, so child is the program itself and not a shell around it.
    // Unsetting GLIBC_TUNABLES makes the expected values the same whatever environment the tests
    // run in.
    const std::string command = "unset GLIBC_TUNABLES; exec " + std::string(CLAVORIUM_CLI) +
                                " ls " + Quote(DataPath()) + " < " + ShellQuote(fifo) + " > " +
                                Quote(Io("out")) + " 2> " + Quote(Io("err"));
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t child = -1;
    ASSERT_EQ(posix_spawnp(&child, "sh", nullptr, nullptr, const_cast<char* const*>(argv), environ),
              0);
    const int password = open(fifo.c_str(), O_WRONLY);  // once the shell opens it
    ASSERT_GE(password, 0);

    const std::string environment = "/proc/" + std::to_string(child) + "/environ";
    std::string seen;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The marker shows up only once the program has started itself again. Running out of time does
    // not fail here; the checks on seen below do that.
    while (seen.find("CLAVORIUM_TUNABLES_GIVEN") == std::string::npos &&
           std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        seen = ReadAll(environment);
    }
    // Sent only after the environment was read, because the program may end once it has its
    // password and /proc would then have nothing to show.
    const std::string line = std::string(Sample().Parameters.ApplicationPassword.utf8_str()) + "\n";
    EXPECT_EQ(write(password, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    close(password);
    EXPECT_EQ(Finish(child), 0) << ReadBytes(Io("err"));
    // Entries in environ end with a zero byte, so including it compares the whole value and not
    // just its beginning.
    EXPECT_NE(seen.find(std::string("GLIBC_TUNABLES=glibc.malloc.hugetlb=1") + '\0'),
              std::string::npos);
    EXPECT_NE(seen.find(std::string("CLAVORIUM_TUNABLES_GIVEN=") + '\0'), std::string::npos);
    const std::string out = ReadBytes(Io("out"));
    EXPECT_NE(out.find("site 000"), std::string::npos);
    EXPECT_NE(out.find("site 599"), std::string::npos);
}

}  // namespace
