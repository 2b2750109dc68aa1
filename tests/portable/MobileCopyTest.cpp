/*
 * Exercises the mobile copy: a program, its data file and its translation catalogue placed at the
 * top of a removable medium. The first tests parse mount tables as text; the others work in a
 * temporary folder where one subfolder plays the medium, so the copies there are real file
 * operations. The fixture writes the sources as version 1, and a test rewrites them as version 2
 * when it must tell old content from new. Failures are provoked through the operating system, and
 * the list of files on the medium is compared before and after to show that nothing was torn or
 * left behind.
 */
#include "MobileCopy.h"

#include "DataFolderLock.h"
#include "LeftoverFiles.h"
#include "TempFolder.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <thread>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(MountTable, ReadsMountPointsWithTheirEscapes)
{
    // The fifth field of a mountinfo line is the mount point, and the file system type follows the
    // lone dash. The kernel writes a space in a path as the octal escape \040, since a bare space
    // would end the field.
    const std::string text =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "41 22 8:17 / /media/ann/MY\\040STICK rw - vfat /dev/sdb1 rw\n"
        "42 22 0:5 / /home rw - ext4 /dev/sda2 rw\n";
    const MountTable table = ParseMountInfo(text);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[1].Point, "/media/ann/MY STICK");
    EXPECT_TRUE(table[1].Removable);
    EXPECT_FALSE(table[0].Removable);
    EXPECT_FALSE(table[2].Removable);
    // This path lies below both "/" and the stick, so the deepest mount that holds it has to win.
    // The same goes for /home/ann/x, which must give /home and not "/".
    const auto mount = MountOf("/media/ann/MY STICK/bin/clavorium", table);
    ASSERT_TRUE(mount);
    EXPECT_EQ(mount->Point, "/media/ann/MY STICK");
    EXPECT_EQ(MountOf("/home/ann/x", table)->Point, "/home");
}

TEST(MountTable, ATestMediumIsAddedFromTheEnvironment)
{
    wxSetEnv("CLAVORIUM_TEST_MEDIUM", "/tmp/some-stick");
    const MountTable table = ReadMountTable();
    // Cleared straight after the read, so that the second ReadMountTable below, and later tests in
    // this process, no longer see the extra medium.
    wxUnsetEnv("CLAVORIUM_TEST_MEDIUM");
    const auto mount = MountOf("/tmp/some-stick/clavorium", table);
    ASSERT_TRUE(mount);
    EXPECT_EQ(mount->Point, "/tmp/some-stick");
    EXPECT_TRUE(mount->Removable);
    // Without the variable the path belongs to an ordinary mount or to none. value_or turns the
    // second case into a plain "/", which is not removable, so both pass the same check.
    EXPECT_FALSE(
        MountOf("/tmp/some-stick/clavorium", ReadMountTable()).value_or(Mount("/")).Removable);
}

class MobileCopy : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // Parents stand before their subfolders, because wxMkdir creates one level at a time.
        for (const char* folder : {"/install", "/install/fr", "/data", "/stick", "/stick/sub"}) {
            wxMkdir(Folder + folder);
        }
        Sources = {Folder + "/install/clavorium", Folder + "/data/Clavorium.ini",
                   Folder + "/install/fr/fr_FR.mo", {}};
        WriteSources("1");
        Stick = Folder + "/stick";
        // The medium is nested in "/", so choosing a target also depends on preferring the deeper
        // mount.
        Mounts = {Mount("/"), Mount(Stick, true)};
    }

    // The version digit comes early in each file, so the first eight bytes of the program,
    // "program1" or "program2", tell which copy is there. The padding of 256 KiB puts the program
    // above the 64 KiB limit used by the failure tests, while the data file and the catalogue, a
    // few bytes long, stay far below it.
    void WriteSources(const std::string& version)
    {
        WriteBytes(Sources.Program, "program" + version + std::string(256 * 1024, 'p'));
        WriteBytes(Sources.DataFile, "data" + version);
        WriteBytes(Sources.Catalogue, "catalogue" + version);
        chmod(Sources.DataFile.fn_str(), 0600);
    }

    static mode_t Mode(const wxString& path)
    {
        // Starts zeroed, so a path that cannot be examined gives mode 0 and fails the comparison
        // with the expected mode.
        struct stat info {};
        stat(path.fn_str(), &info);
        // Drops the file type and keeps the permission bits: 0100600 becomes 0600.
        return info.st_mode & 07777;
    }

    // Every file below the medium, temporary ones included.
    std::vector<wxString> FilesOnStick() const
    {
        wxArrayString files;
        // wxDIR_DIRS makes the walk go down into subfolders, but folders themselves are not
        // listed. The empty /stick/sub therefore does not count, and a complete copy gives three
        // entries.
        wxDir::GetAllFiles(Stick, &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
        // A directory has no fixed listing order; sorting lets two listings be compared directly.
        files.Sort();
        return {files.begin(), files.end()};
    }

    MobileSources Sources;
    wxString Stick;
    MountTable Mounts;
};

struct TargetCase {
    const char* Name;
    const char* Chosen;  // below the temporary folder
    // Below the temporary folder as well; null means that no target may be found.
    const char* Expected;
};

class MobileTargets : public MobileCopy, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(MobileTargets, AreTheTopOfTheMediumHoldingTheChosenFolder)
{
    const auto target = MobileTargetFor(Folder + GetParam().Chosen, Mounts);
    // Tested first because a null Expected cannot be appended to Folder.
    if (GetParam().Expected == nullptr) {
        EXPECT_FALSE(target);
    } else {
        ASSERT_TRUE(target);
        EXPECT_EQ(*target, Folder + GetParam().Expected);
    }
}

// The last case shares its leading characters with the medium: "/stick-other" starts with "/stick"
// but is not below it, so a match has to end at a path separator.
const TargetCase kTargets[] = {
    {"TheMediumItself", "/stick", "/stick"},
    {"TheMediumWithASlash", "/stick/", "/stick"},
    {"ASubfolder", "/stick/sub", "/stick"},
    {"AFolderOnNoMedium", "/install", nullptr},
    {"ANeighbourWithTheSamePrefix", "/stick-other", nullptr},
};

// The case name becomes part of the test name, so it must be unique and made of characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Folders, MobileTargets, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MobileCopy, PutsTheThreeFilesAtTheTopWithTheirPermissions)
{
    const MobileCopyResult result = CopyMobileVersion(Sources, Stick);
    ASSERT_TRUE(result.Done) << result.FailedFile << ": " << result.Reason;
    EXPECT_TRUE(result.ProgramRunnable);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two programs of 256 KiB.
    EXPECT_TRUE(ReadBytes(Stick + "/clavorium") == ReadBytes(Sources.Program));
    EXPECT_EQ(ReadBytes(Stick + "/ClavoriumData/Clavorium.ini"), "data1");
    EXPECT_EQ(ReadBytes(Stick + "/fr/fr_FR.mo"), "catalogue1");
    EXPECT_EQ(Mode(Stick + "/clavorium"), 0755u);
    EXPECT_EQ(Mode(Stick + "/ClavoriumData"), 0700u);
    EXPECT_EQ(Mode(Stick + "/ClavoriumData/Clavorium.ini"), 0600u);
    // Three files and no more also means that no temporary was left on the medium.
    EXPECT_EQ(FilesOnStick().size(), 3u);
    EXPECT_EQ(MobileCopyMessage(result, Stick),
              "Done\n\nClick Clavorium on the support to launch the application\n\nThe copy is "
              "at the top of " +
                  Stick + ".");
}

TEST_F(MobileCopy, ASecondCopyReplacesTheFirst)
{
    ASSERT_TRUE(CopyMobileVersion(Sources, Stick).Done);
    WriteSources("2");
    ASSERT_TRUE(CopyMobileVersion(Sources, Stick).Done);
    EXPECT_EQ(ReadBytes(Stick + "/ClavoriumData/Clavorium.ini"), "data2");
    EXPECT_EQ(ReadBytes(Stick + "/clavorium").substr(0, 8), "program2");
    EXPECT_EQ(ReadBytes(Stick + "/fr/fr_FR.mo"), "catalogue2");
    EXPECT_EQ(FilesOnStick().size(), 3u);
}

// The copy on the medium runs here, holding its folder's lock as every run does.
TEST_F(MobileCopy, NothingIsWrittenOverACopyRunningFromTheMedium)
{
    // The first copy creates the data folder that the lock below needs, and the version 1 files
    // that must survive.
    ASSERT_TRUE(CopyMobileVersion(Sources, Stick).Done);
    const std::vector<wxString> before = FilesOnStick();
    WriteSources("2");
    {
        // Held until the end of this block. The copy runs in the same process as the lock, so it
        // has to be refused there too.
        const DataFolderLock running(Stick + "/ClavoriumData");
        ASSERT_TRUE(running.Held()) << running.Problem();
        const MobileCopyResult result = CopyMobileVersion(Sources, Stick);
        EXPECT_FALSE(result.Done);
        // The refusal is reported against the data file on the medium, although the sources could
        // all be read.
        EXPECT_EQ(result.FailedFile, Stick + "/ClavoriumData/Clavorium.ini");
        EXPECT_EQ(ReadBytes(Stick + "/ClavoriumData/Clavorium.ini"), "data1");
        EXPECT_EQ(ReadBytes(Stick + "/clavorium").substr(0, 8), "program1");
        EXPECT_EQ(FilesOnStick(), before);
    }
    // The same call succeeds once the lock is gone, which shows that the lock alone was the
    // obstacle.
    ASSERT_TRUE(CopyMobileVersion(Sources, Stick).Done);
    EXPECT_EQ(ReadBytes(Stick + "/ClavoriumData/Clavorium.ini"), "data2");
}

TEST_F(MobileCopy, AMediumWithoutRunBitsSaysHowToStartTheCopy)
{
    // The result is filled in by hand, as the message depends on it and on the path; no medium
    // mounted without run bits is needed.
    MobileCopyResult result;
    result.Done = true;
    result.ProgramRunnable = false;
    const wxString message = MobileCopyMessage(result, "/media/ann/STICK");
    EXPECT_TRUE(message.StartsWith("Done\n\n"));
    EXPECT_NE(message.Find("/media/ann/STICK/clavorium"), wxNOT_FOUND);
    // showexec is the Linux mount option for FAT that gives run bits only to names ending in .exe,
    // .com or .bat, so a program without such an ending cannot be started directly.
    EXPECT_NE(message.Find("showexec"), wxNOT_FOUND);
}

// Makes folder refuse new entries, even to root.
bool MakeReadOnly(const wxString& folder)
{
    // Enough for an ordinary user. Root passes over permission bits, hence the immutable flag
    // below, which binds root as well.
    chmod(folder.fn_str(), 0555);
    if (geteuid() == 0) {
        const int fd = open(folder.fn_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        // The flags are read first so that one bit is added and the others are kept. A file system
        // without such flags fails here, and the probe below then decides.
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0) {
            close(fd);
        }
    }
    // Tries to create a file instead of relying on the calls above. If that works, the folder is
    // still writable: the probe is removed and the answer is false.
    const wxString probe = folder + "/probe";
    const int fd = open(probe.fn_str(), O_CREAT | O_WRONLY, 0600);
    if (fd >= 0) {
        close(fd);
        unlink(probe.fn_str());
        return false;
    }
    return true;
}

// Undoes MakeReadOnly, also after it returned false. The immutable flag has to go first, because
// chmod is refused on an immutable folder.
void MakeWritable(const wxString& folder)
{
    const int fd = open(folder.fn_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL)) {
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0) {
        close(fd);
    }
    chmod(folder.fn_str(), 0755);
}

// Files may grow to limit bytes while it lives, as on a nearly full medium.
class FileSizeLimit {
public:
    // The limit applies to the whole process, so an object of this class should live just as long
    // as the copy under test.
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &Saved);
        // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored, the write fails with an error that the copy can report.
        Handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = Saved;
        // Lowers the soft limit and keeps the hard one, so the destructor can raise it again
        // without privileges.
        lower.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &Saved);
        std::signal(SIGXFSZ, Handler);
    }

private:
    rlimit Saved{};
    void (*Handler)(int) = nullptr;
};

enum class Fault { ReadOnlyMedium, MediumFillsUp, NoCatalogue };

struct FailureCase {
    const char* Name;
    Fault Kind;
    const char* FailedFile;  // below the temporary folder
};

class MobileCopyFailures : public MobileCopy, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(MobileCopyFailures, LeaveNoTornFileAndNameTheFile)
{
    // An earlier copy is on the medium; a failing one must leave it whole.
    ASSERT_TRUE(CopyMobileVersion(Sources, Stick).Done);
    const std::vector<wxString> before = FilesOnStick();
    const std::string oldProgram = ReadBytes(Stick + "/clavorium");
    // From here the sources differ from the medium, so a file replaced by the failing copy would
    // show.
    WriteSources("2");

    MobileCopyResult result;
    switch (GetParam().Kind) {
        case Fault::ReadOnlyMedium: {
            const bool readOnly = MakeReadOnly(Stick);
            if (readOnly) {
                result = CopyMobileVersion(Sources, Stick);
            }
            // Made writable before the test can leave through GTEST_SKIP, which returns at once;
            // otherwise the temporary folder could not be emptied.
            MakeWritable(Stick);
            if (!readOnly) {
                GTEST_SKIP() << "this file system cannot be made read-only here";
            }
            break;
        }
        case Fault::MediumFillsUp: {
            // The program needs more than 256 KiB and stops at 64 KiB. The limit ends with this
            // block, before the checks run.
            const FileSizeLimit limit(64 * 1024);
            result = CopyMobileVersion(Sources, Stick);
            break;
        }
        case Fault::NoCatalogue:
            // Here a source is missing, so the file named in the result is the one in the install
            // folder, not its place on the medium.
            wxRemoveFile(Sources.Catalogue);
            result = CopyMobileVersion(Sources, Stick);
            break;
    }
    EXPECT_FALSE(result.Done);
    EXPECT_EQ(result.FailedFile, Folder + GetParam().FailedFile);
    EXPECT_FALSE(result.Reason.empty());
    EXPECT_EQ(MobileCopyMessage(result, Stick),
              "The copy failed: " + result.FailedFile + ": " + result.Reason);
    EXPECT_EQ(FilesOnStick(), before);
    EXPECT_TRUE(ReadBytes(Stick + "/clavorium") == oldProgram);
    EXPECT_EQ(ReadBytes(Stick + "/ClavoriumData/Clavorium.ini"), "data1");
}

const FailureCase kFailures[] = {
    {"ReadOnlyMedium", Fault::ReadOnlyMedium, "/stick/clavorium"},
    {"MediumFillsUp", Fault::MediumFillsUp, "/stick/clavorium"},
    {"NoCatalogue", Fault::NoCatalogue, "/install/fr/fr_FR.mo"},
};

INSTANTIATE_TEST_SUITE_P(Faults, MobileCopyFailures, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.Name); });

// A first copy that fails part-way, on a medium holding only what is given.
struct FirstCopyCase {
    const char* Name;
    bool FillsUp;           // the medium takes 64 KiB per file
    bool CatalogueBlocked;  // a file named "fr" stands where its folder goes
    const char* FailedFile;
};

class FailedFirstCopy : public MobileCopy, public ::testing::WithParamInterface<FirstCopyCase> {};

TEST_P(FailedFirstCopy, TakesBackEverythingItAdded)
{
    const FirstCopyCase& c = GetParam();
    if (c.CatalogueBlocked) {
        WriteBytes(Stick + "/fr", "someone's file");
    }
    const std::vector<wxString> before = FilesOnStick();
    MobileCopyResult result;
    {
        // With RLIM_INFINITY the object is still created but leaves file sizes unbounded, so both
        // cases share one path.
        const FileSizeLimit limit(c.FillsUp ? 64 * 1024 : RLIM_INFINITY);
        result = CopyMobileVersion(Sources, Stick);
    }
    EXPECT_FALSE(result.Done);
    EXPECT_EQ(result.FailedFile, Folder + c.FailedFile);
    // No program beside an empty data folder, which would look like a new install.
    EXPECT_EQ(FilesOnStick(), before);
    if (c.CatalogueBlocked) {
        EXPECT_EQ(ReadBytes(Stick + "/fr"), "someone's file");
    }
}

const FirstCopyCase kFirstCopies[] = {
    {"MediumFillsUp", true, false, "/stick/clavorium"},
    {"CatalogueFolderTaken", false, true, "/stick/fr"},
};

INSTANTIATE_TEST_SUITE_P(Faults, FailedFirstCopy, ::testing::ValuesIn(kFirstCopies),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MobileCopy, WritesItsTemporariesWhereTheCopysStartUpRemovesThem)
{
    // A program that arrives through a pipe holds the copy while it is written.
    wxRemoveFile(Sources.Program);
    ASSERT_EQ(mkfifo(Sources.Program.fn_str(), 0600), 0);
    MobileCopyResult result;
    // Opening a pipe waits for its other end, so the copy and the writer need a thread each. The
    // open below returns once the copy has opened the program for reading.
    std::thread copy([&] { result = CopyMobileVersion(Sources, Stick); });
    const int pipe = open(Sources.Program.fn_str(), O_WRONLY);
    ASSERT_GE(pipe, 0);
    // The copy gets these seven bytes and then waits for more, as the pipe stays open.
    ASSERT_EQ(write(pipe, "program", 7), 7);
    std::vector<wxString> during;
    // Looks every 10 ms, up to 200 times or about two seconds, and stops at the first listing that
    // holds a file.
    for (int wait = 0; wait < 200 && during.empty(); ++wait) {
        usleep(10000);
        for (const wxString& path : FilesOnStick()) {
            if (!wxDirExists(path)) {
                during.push_back(path);
            }
        }
    }
    // Closing the last writer gives the copy its end of file, so it can finish; result may be read
    // only after the join.
    close(pipe);
    copy.join();

    // One file existed while the program was being written: its temporary. Neither the final
    // program nor another file was there yet.
    ASSERT_EQ(during.size(), 1u);
    const wxFileName temporary(during[0]);
    // Both the folder and the form of the name matter: a temporary outside the data folder, or one
    // that IsLeftoverSaveTemporary does not know, would not be taken for a leftover.
    EXPECT_EQ(temporary.GetPath(), Stick + "/ClavoriumData");
    EXPECT_TRUE(IsLeftoverSaveTemporary(temporary.GetFullName())) << temporary.GetFullName();
    ASSERT_TRUE(result.Done) << result.FailedFile << ": " << result.Reason;
    EXPECT_EQ(ReadBytes(Stick + "/clavorium"), "program");
    EXPECT_EQ(FilesOnStick().size(), 3u);
}

}  // namespace
