/*
 * Checks what mode bits the program leaves on private and shared files, using real files in a
 * temporary folder. A parameter row gives the mode before and after: the test body sets the first
 * with chmod, makes one program call, then reads the second with stat. Private cases run under a
 * umask of 0, so a loose creation mode shows up; shared cases run under a chosen umask that must
 * shape the result. The umask belongs to the whole process, so the fixtures that set it put it
 * back in TearDown.
 */
#include "DataSession.h"
#include "PrivateFiles.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// Atomic because a umask call can come from a thread other than the one running the test.
std::atomic<int> UmaskCalls{0};
}  // namespace

// Every umask call the libraries linked in here make comes through this one,
// counted: setting the umask, even to read it, changes it for every thread.
extern "C" mode_t umask(mode_t mask) noexcept
{
    ++UmaskCalls;
    // The raw system call is needed here: calling umask by name would come straight back into this
    // function and recurse without end.
    return static_cast<mode_t>(syscall(SYS_umask, mask));
}

namespace {

enum class Target { DataFolder, ExportFile, DataFile };

struct PermissionCase {
    const char* Name;
    Target What;
    int Before;  // the mode it had, or -1 when it did not exist
    mode_t After;
};

// GoogleTest finds this by the argument's namespace and prints the case name in its messages;
// without it the struct would be shown as raw bytes.
void PrintTo(const PermissionCase& c, std::ostream* os)
{
    *os << c.Name;
}

class Permissions : public TempFolderTest, public ::testing::WithParamInterface<PermissionCase> {
protected:
    // A umask that takes nothing away: the modes come from the program alone.
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // Comes after the base SetUp, and the old mask is kept because umask returns it only at
        // the moment it is replaced.
        SavedMask = umask(0);
    }
    void TearDown() override
    {
        umask(SavedMask);
        TempFolderTest::TearDown();
    }
    mode_t SavedMask = 0;
};

TEST_P(Permissions, LeaveSecretsToTheirOwner)
{
    const PermissionCase& c = GetParam();
    const wxString path = File("parent/target");
    if (c.Before >= 0) {
        ASSERT_TRUE(wxMkdir(File("parent")));
        if (c.What == Target::DataFolder) {
            ASSERT_TRUE(wxMkdir(path));
        } else {
            WriteBytes(path, "old");
        }
        // chmod is not subject to the umask, so the starting mode is exactly the one in the row.
        ASSERT_EQ(chmod(path.fn_str(), static_cast<mode_t>(c.Before)), 0);
    } else if (c.What == Target::ExportFile) {
        // Only a new export gets its parent made here. For NewDataFolder the parent is missing
        // too, so MakePrivateFolder has to create both levels.
        ASSERT_TRUE(wxMkdir(File("parent")));
    }

    if (c.What == Target::DataFolder) {
        EXPECT_TRUE(MakePrivateFolder(path));
    } else if (c.What == Target::DataFile) {
        // Opening alone must tighten the mode, even though the content "old" is not accepted, and
        // the bytes must stay as they were.
        DataSession(path).Open();  // a copy brought in: no data file it can read
        EXPECT_EQ(ReadBytes(path), "old");
    } else {
        // The writer returns an error text, so an empty one means success.
        EXPECT_EQ(WritePrivateFile(path, "a,b\n"), "");
        EXPECT_EQ(ReadBytes(path), "a,b\n");
        wxArrayString beside;
        // Hidden entries are listed too, or a temporary file with a leading dot would go
        // unnoticed.
        wxDir::GetAllFiles(File("parent"), &beside, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
        EXPECT_EQ(beside.size(), 1u);  // no temporary left beside it
    }
    struct stat info {};
    ASSERT_EQ(stat(path.fn_str(), &info), 0);
    // st_mode also holds the file type, which the mask removes: 0100600 for a regular file becomes
    // 0600. The setuid, setgid and sticky bits stay in the comparison.
    EXPECT_EQ(info.st_mode & 07777, c.After);
}

// For data files the expected mode is the old one with everything but the owner's read and write
// taken away: 0755 gives 0600, while 0400 stays 0400 and gains no write bit.
INSTANTIATE_TEST_SUITE_P(
    Modes, Permissions,
    ::testing::Values(PermissionCase{"NewDataFolder", Target::DataFolder, -1, 0700},
                      PermissionCase{"LooseDataFolder", Target::DataFolder, 0755, 0700},
                      PermissionCase{"OpenDataFolder", Target::DataFolder, 0777, 0700},
                      PermissionCase{"OnlyExecuteForOthers", Target::DataFolder, 0711, 0700},
                      PermissionCase{"NewExport", Target::ExportFile, -1, 0600},
                      PermissionCase{"ExportOverAReadableFile", Target::ExportFile, 0644, 0600},
                      PermissionCase{"ExportOverAnOpenFile", Target::ExportFile, 0666, 0600},
                      PermissionCase{"DataFileCopiedIn", Target::DataFile, 0644, 0600},
                      PermissionCase{"OpenDataFile", Target::DataFile, 0666, 0600},
                      PermissionCase{"ExecutableDataFile", Target::DataFile, 0755, 0600},
                      PermissionCase{"PrivateDataFile", Target::DataFile, 0600, 0600},
                      PermissionCase{"ReadOnlyDataFile", Target::DataFile, 0400, 0400}),
    [](const auto& info) { return std::string(info.param.Name); });

class PrivateFile : public TempFolderTest {};

TEST_F(PrivateFile, ANonRegularTargetIsRefusedAndLeft)
{
    ASSERT_TRUE(wxMkdir(File("folder")));
    // A folder stands where the file should go: the call must return an error text, keep the
    // folder and leave no temporary file beside it.
    EXPECT_NE(WritePrivateFile(File("folder"), "a,b\n"), "");
    EXPECT_TRUE(wxDirExists(File("folder")));
    EXPECT_EQ(Entries(), 1u);
}

struct SharedCase {
    const char* Name;
    mode_t Mask;
    int Before;  // the mode it had, or -1 when it did not exist
    mode_t After;
};

class SharedFile : public TempFolderTest, public ::testing::WithParamInterface<SharedCase> {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // The mask is in force before the test body runs. A new file is expected at 0666 without
        // the masked bits, so 027 gives 0640 and 002 gives 0664.
        SavedMask = umask(GetParam().Mask);
    }
    void TearDown() override
    {
        umask(SavedMask);
        TempFolderTest::TearDown();
    }
    mode_t SavedMask = 0;
};

TEST_P(SharedFile, TakesTheUsersUsualPermissions)
{
    const SharedCase& c = GetParam();
    const wxString path = File(".gitattributes");
    if (c.Before >= 0) {
        // An existing file's own mode does not carry over: PrivateBefore022 starts at 0600 and
        // must end at 0644, as a new file would.
        WriteBytes(path, "*.txt text\n");
        ASSERT_EQ(chmod(path.fn_str(), static_cast<mode_t>(c.Before)), 0);
    }
    ASSERT_EQ(WriteSharedFile(path, "/a.ini binary\n"), "");
    EXPECT_EQ(ReadBytes(path), "/a.ini binary\n");
    struct stat info {};
    ASSERT_EQ(stat(path.fn_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.After);
    EXPECT_EQ(Entries(), 1u);  // no temporary left
}

INSTANTIATE_TEST_SUITE_P(Masks, SharedFile,
                         ::testing::Values(SharedCase{"New022", 022, -1, 0644},
                                           SharedCase{"New027", 027, -1, 0640},
                                           SharedCase{"New002", 002, -1, 0664},
                                           SharedCase{"PrivateBefore022", 022, 0600, 0644}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PrivateFile, ASharedFileReadsTheUmaskWithoutSettingIt)
{
    // Compared as a difference, since the fixtures above add to the same counter when they run in
    // this process.
    const int before = UmaskCalls;
    ASSERT_EQ(WriteSharedFile(File(".gitattributes"), "/a.ini binary\n"), "");
    EXPECT_EQ(UmaskCalls, before);
}

TEST_F(PrivateFile, ASharedFileReplacesALinkAndLeavesWhatItPointedAt)
{
    WriteBytes(File("elsewhere"), "kept\n");
    ASSERT_EQ(symlink(File("elsewhere").fn_str().data(), File(".gitattributes").fn_str().data()),
              0);
    ASSERT_EQ(WriteSharedFile(File(".gitattributes"), "/a.ini binary\n"), "");
    EXPECT_EQ(ReadBytes(File("elsewhere")), "kept\n");
    struct stat info {};
    // lstat looks at the entry itself; stat would follow a link that was still there and report
    // the regular file behind it.
    ASSERT_EQ(lstat(File(".gitattributes").fn_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(ReadBytes(File(".gitattributes")), "/a.ini binary\n");
}

}  // namespace
