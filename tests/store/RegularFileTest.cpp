/*
 * Checks that a regular file is read whole, and that a FIFO, a folder or a missing path is turned
 * down with a reason instead of blocking. Each refused kind is made on disk, read directly, then
 * read again through the data-file reader, which must pass the same reason on.
 */
#include "DataFile.h"
#include "PlainText.h"
#include "RegularFile.h"
#include "TempFolder.h"

#include <sys/stat.h>

namespace {

class RegularFile : public TempFolderTest {};

TEST_F(RegularFile, ReadsAWholeFile)
{
    const std::string bytes(200000, 'x');
    WriteBytes(File("plain"), bytes);
    const FileBytes read = ReadRegularFile(File("plain"));
    EXPECT_TRUE(read.Ok());
    EXPECT_EQ(AsString(read.Bytes), bytes);
}

struct NotRegular {
    const char* Name;
    // Returns void because the ASSERT macros in the lambdas need it. A failed one leaves only the
    // lambda, and the test body goes on.
    void (*Make)(const std::string& path);
    const char* Problem;
};

void PrintTo(const NotRegular& c, std::ostream* out)
{
    *out << c.Name;
}

class RefusedAtOnce : public TempFolderTest, public ::testing::WithParamInterface<NotRegular> {};

// A FIFO without a writer would block an ordinary open or read forever.
TEST_P(RefusedAtOnce, WithoutBlockingAndWithAReason)
{
    const std::string path = std::string(File("target").fn_str());
    GetParam().Make(path);
    const FileBytes read = ReadRegularFile(path);
    EXPECT_FALSE(read.Ok());
    // Only the start of the reason is compared, so the reader may add details after it.
    EXPECT_EQ(read.Problem.substr(0, std::string(GetParam().Problem).size()), GetParam().Problem);

    // The data-file reader says so too, and the loader then refuses the file.
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    const ParsedDataFile parsed = ReadDataFile(path, context);
    // An unreadable path shares the Empty verdict with a file without content; the reason alone
    // tells them apart.
    EXPECT_EQ(parsed.Verdict, DataFileVerdict::Empty);
    EXPECT_TRUE(parsed.Reason.StartsWith(GetParam().Problem)) << parsed.Reason;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RefusedAtOnce,
    ::testing::Values(
        NotRegular{"Fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
                   "not a regular file"},
        NotRegular{"Folder", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); },
                   "not a regular file"},
        NotRegular{"Missing", [](const std::string&) {}, "cannot open the file"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
