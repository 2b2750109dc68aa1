// Conflict copies are opened as regular files of this user's only, never
// through a link, and a copy's permissions change only through the descriptor
// it was read from: whoever may write in a synced folder cannot make the
// program change a file elsewhere.
#include "ConflictCopies.h"
#include "DataFile.h"
#include "DataSession.h"
#include "PlainText.h"
#include "TempFolder.h"

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kCopyName = "Clavorium.sync-conflict-20261201-090000-ABCDEF1.ini";

std::string ClassicFile()
{
    DataFileSnapshot snapshot;
    snapshot.Parameters.ApplicationPassword = "pw";
    snapshot.Sites = {{"Bank", "", "ann", "p", "2026-01-01T00:00:00", "EmptyData", 0}};
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    return AsString(EncipherDataFile(snapshot, context));
}

mode_t ModeOf(const wxString& path)
{
    struct stat info {};
    return stat(path.fn_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

struct Planted {
    const char* Name;
    // Puts something at copy; target is a data file of this user's, 0644, it may lead to.
    // Returns false when this run cannot make it.
    std::function<bool(const wxString& copy, const wxString& target)> Make;
    bool Opened;
};

void PrintTo(const Planted& p, std::ostream* out)
{
    *out << p.Name;
}

class PlantedCopy : public TempFolderTest, public ::testing::WithParamInterface<Planted> {};

TEST_P(PlantedCopy, IsOpenedOnlyWhenARegularFileOfThisUsersAndNothingElseIsChanged)
{
    const wxString target = File("elsewhere.ini");
    WriteBytes(target, ClassicFile());
    ASSERT_EQ(chmod(target.fn_str(), 0644), 0);
    const wxString copy = File(kCopyName);
    if (!GetParam().Make(copy, target)) {
        GTEST_SKIP() << "giving a file to another user needs privileges this run lacks";
    }
    struct stat before {};
    ASSERT_EQ(lstat(copy.fn_str(), &before), 0);

    DataSession session(copy);
    const SessionProblem opened = session.Open();
    if (GetParam().Opened) {
        EXPECT_EQ(opened, SessionProblem::None) << session.Reason();
        EXPECT_EQ(ModeOf(copy), 0600u);  // a copy is nobody else's to read
    } else {
        EXPECT_EQ(opened, SessionProblem::NotRegular) << session.Reason();
        EXPECT_FALSE(session.HasContent());
        struct stat after {};
        ASSERT_EQ(lstat(copy.fn_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
    EXPECT_EQ(ModeOf(target), 0644u);  // what a link leads to is left alone
    EXPECT_EQ(ReadBytes(target), ClassicFile());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PlantedCopy,
    ::testing::Values(Planted{"OwnRegularFile",
                              [](const wxString& copy, const wxString&) {
                                  TempFolderTest::WriteBytes(copy, ClassicFile());
                                  return chmod(copy.fn_str(), 0644) == 0;
                              },
                              true},
                      Planted{"LinkToADataFile",
                              [](const wxString& copy, const wxString& target) {
                                  return symlink(target.fn_str(), copy.fn_str()) == 0;
                              },
                              false},
                      Planted{"LinkToNothing",
                              [](const wxString& copy, const wxString& target) {
                                  return symlink((target + ".gone").fn_str(), copy.fn_str()) == 0;
                              },
                              false},
                      Planted{"Fifo",
                              [](const wxString& copy, const wxString&) {
                                  return mkfifo(copy.fn_str(), 0644) == 0;
                              },
                              false},
                      Planted{"Folder",
                              [](const wxString& copy, const wxString&) {
                                  return mkdir(copy.fn_str(), 0755) == 0;
                              },
                              false},
                      Planted{"AnotherUsersFile",
                              [](const wxString& copy, const wxString&) {
                                  TempFolderTest::WriteBytes(copy, ClassicFile());
                                  return chmod(copy.fn_str(), 0644) == 0 &&
                                         chown(copy.fn_str(), 65534, 65534) == 0;
                              },
                              false}),
    [](const auto& info) { return std::string(info.param.Name); });

// The data file itself may be a link the user made (a folder kept elsewhere):
// it is followed, and the file it leads to is made private through the
// descriptor it was read from.
TEST_F(PlantedCopy, TheDataFileItselfIsFollowedThroughALink)
{
    const wxString target = File("kept-elsewhere.ini");
    WriteBytes(target, ClassicFile());
    ASSERT_EQ(chmod(target.fn_str(), 0644), 0);
    ASSERT_EQ(symlink(target.fn_str(), File("Clavorium.ini").fn_str()), 0);
    DataSession session(File("Clavorium.ini"));
    EXPECT_EQ(session.Open(), SessionProblem::None) << session.Reason();
    EXPECT_EQ(ModeOf(target), 0600u);
}

TEST(CopyOpening, EveryConflictCopyNameIsOpenedWithoutLinksAndOnlyIfOwn)
{
    for (const char* name : {"Clavorium.sync-conflict-20261201-090000-ABCDEF1.ini",
                             "Clavorium (conflicted copy 2026-12-01 090000).ini",
                             "Clavorium_conflict-20261201-090000.ini",
                             "Clavorium (Anne's conflicted copy 2026-12-01).ini",
                             "Clavorium (SFConflict anne@example.org 2026-12-01-09-00-00).ini",
                             "Clavorium.conflict-host-20261201-090000.ini"}) {
        const FileOpening how = OpeningOf(wxString("/data/") + wxString::FromUTF8(name));
        EXPECT_FALSE(how.FollowLink) << name;
        EXPECT_TRUE(how.OwnFileOnly) << name;
        EXPECT_TRUE(how.Tighten) << name;
    }
    const FileOpening data = OpeningOf("/data/Clavorium.ini");
    EXPECT_TRUE(data.FollowLink);
    EXPECT_FALSE(data.OwnFileOnly);
    EXPECT_TRUE(data.Tighten);
}

}  // namespace
