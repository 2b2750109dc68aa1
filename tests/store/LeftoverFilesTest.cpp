/*
 * Checks which entries of the data folder the clean-up at a start may take: temporaries of a
 * broken-off save and folders of a broken-off update, and nothing a person put there. The name
 * rules are tested first, on plain strings. Then real entries are made in a temporary folder,
 * since a fitting name is not enough: a save temporary must be a file and an update folder a real
 * folder, and a link is neither. The last tests make and remove an update folder and clean a
 * folder that does not exist.
 */
#include "LeftoverFiles.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

struct NameCase {
    const char* Name;
    const char* FileName;
    bool Temporary;
    bool UpdateFolder;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.Name;
}

class LeftoverNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(LeftoverNames, AreRecognisedExactly)
{
    // Both questions are asked of each name, so one that is taken for the wrong kind of leftover
    // fails as well.
    EXPECT_EQ(IsLeftoverSaveTemporary(GetParam().FileName), GetParam().Temporary);
    EXPECT_EQ(IsLeftoverUpdateFolder(GetParam().FileName), GetParam().UpdateFolder);
}

// A leftover has the exact prefix and then six letters or digits: aZ09xQ fits, while aZ09x is one
// short, aZ09xQQ one too long and aZ-9xQ holds a character outside the set.
INSTANTIATE_TEST_SUITE_P(
    Names, LeftoverNames,
    ::testing::Values(NameCase{"SaveTemporary", ".Clavorium.ini.tmp-aZ09xQ", true, false},
                      NameCase{"TheDataFile", "Clavorium.ini", false, false},
                      // A person's own copy, in the shape older saves used.
                      NameCase{"UsersBackup", "Clavorium.ini.backup", false, false},
                      NameCase{"OlderShape", "Clavorium.ini.aZ09xQ", false, false},
                      NameCase{"FiveCharacters", ".Clavorium.ini.tmp-aZ09x", false, false},
                      NameCase{"SevenCharacters", ".Clavorium.ini.tmp-aZ09xQQ", false, false},
                      NameCase{"OutsideTheAlphabet", ".Clavorium.ini.tmp-aZ-9xQ", false, false},
                      NameCase{"DotInside", ".Clavorium.ini.tmp-aZ.9xQ", false, false},
                      NameCase{"OtherFile", ".Clavorium.inx.tmp-aZ09xQ", false, false},
                      NameCase{"LowerCase", ".clavorium.ini.tmp-aZ09xQ", false, false},
                      NameCase{"PrefixBefore", "x.Clavorium.ini.tmp-aZ09xQ", false, false},
                      NameCase{"UpdateFolder", ".Clavorium-update-aZ09xQ", false, true},
                      NameCase{"UpdateFolderShort", ".Clavorium-update-aZ09x", false, false},
                      NameCase{"UpdateFolderUnhidden", "Clavorium-update-aZ09xQ", false, false},
                      NameCase{"UsersArchive", "notes.zip", false, false},
                      NameCase{"UsersInstaller", "setup.exe", false, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// What lies in the data folder before a start, and whether the start's
// clean-up takes it.
enum class Kind { File, Folder, LinkToFile, LinkToFolder };

struct RemovalCase {
    const char* Name;
    const char* Entry;
    // What is really created under the name, which may not be what the name promises.
    Kind What;
    bool Removed;
};

void PrintTo(const RemovalCase& c, std::ostream* os)
{
    *os << c.Name;
}

class LeftoverRemoval : public TempFolderTest, public ::testing::WithParamInterface<RemovalCase> {
protected:
    static bool Exists(const wxString& path)
    {
        struct stat info {};
        // lstat looks at the link itself. stat would follow it and report on the target instead,
        // so it could not tell whether the link was removed.
        return lstat(path.fn_str(), &info) == 0;
    }
};

TEST_P(LeftoverRemoval, TakesOnlyTheProgramsOwnLeftovers)
{
    const wxString data = File("data");
    // Lies outside the data folder and is where the links lead. Its file must still be there after
    // the clean-up.
    const wxString elsewhere = File("elsewhere");
    ASSERT_TRUE(wxMkdir(data));
    ASSERT_TRUE(wxMkdir(elsewhere));
    WriteBytes(elsewhere + "/theirs.zip", "data");
    WriteBytes(data + "/Clavorium.ini", "data");
    const wxString entry = data + "/" + GetParam().Entry;
    switch (GetParam().What) {
        case Kind::File:
            WriteBytes(entry, "data");
            break;
        case Kind::Folder:
            // As a download leaves it: the archive, and the installer's own folder.
            ASSERT_TRUE(wxMkdir(entry));
            WriteBytes(entry + "/Clavorium1635.zip", "archive");
            ASSERT_TRUE(wxMkdir(entry + "/.Clavorium-update-Inner1"));
            WriteBytes(entry + "/.Clavorium-update-Inner1/installer", "program");
            // Removing the update folder must take away this link but not go through it, or the
            // file in the other folder would be deleted too.
            ASSERT_EQ(symlink(elsewhere.fn_str(), (entry + "/linked").fn_str()), 0);
            break;
        case Kind::LinkToFile:
            ASSERT_EQ(symlink((elsewhere + "/theirs.zip").fn_str(), entry.fn_str()), 0);
            break;
        case Kind::LinkToFolder:
            ASSERT_EQ(symlink(elsewhere.fn_str(), entry.fn_str()), 0);
            break;
    }

    const std::vector<wxString> removed = RemoveLeftovers(data);
    EXPECT_EQ(!Exists(entry), GetParam().Removed);
    // An update folder counts as one removed entry, however much it held.
    EXPECT_EQ(removed.size(), GetParam().Removed ? 1u : 0u);
    EXPECT_TRUE(wxFileExists(data + "/Clavorium.ini"));
    EXPECT_TRUE(wxFileExists(elsewhere + "/theirs.zip"));
}

// LinkAa, Folder and Ab12Cd all have six fitting characters, so in those rows the kind of entry
// alone decides. In OtherHiddenFolder it is the other way round: it is a real folder, but "old" is
// too short.
INSTANTIATE_TEST_SUITE_P(
    Entries, LeftoverRemoval,
    ::testing::Values(
        RemovalCase{"UsersArchive", "notes.zip", Kind::File, false},
        RemovalCase{"UsersInstaller", "setup.exe", Kind::File, false},
        RemovalCase{"UsersBackup", "Clavorium.ini.backup", Kind::File, false},
        RemovalCase{"SaveTemporary", ".Clavorium.ini.tmp-AbC123", Kind::File, true},
        RemovalCase{"SaveTemporaryAsLink", ".Clavorium.ini.tmp-LinkAa", Kind::LinkToFile, false},
        RemovalCase{"SaveTemporaryAsFolder", ".Clavorium.ini.tmp-Folder", Kind::Folder, false},
        RemovalCase{"UpdateFolder", ".Clavorium-update-Ab12Cd", Kind::Folder, true},
        RemovalCase{"UpdateFolderAsFile", ".Clavorium-update-Ab12Cd", Kind::File, false},
        RemovalCase{"UpdateFolderAsLink", ".Clavorium-update-Ab12Cd", Kind::LinkToFolder, false},
        RemovalCase{"OtherHiddenFolder", ".Clavorium-update-old", Kind::Folder, false}),
    [](const auto& info) { return std::string(info.param.Name); });

class UpdateFolder : public TempFolderTest {};

TEST_F(UpdateFolder, IsPrivateAndGoesWithAllItHolds)
{
    const wxString made = MakeUpdateFolder(Folder);
    ASSERT_FALSE(made.empty());
    // The name that is made and the name that is recognised must agree, or a folder left by a
    // broken-off update would not be found by the next clean-up.
    EXPECT_TRUE(IsLeftoverUpdateFolder(wxFileName(made).GetFullName()));
    struct stat info {};
    ASSERT_EQ(stat(made.fn_str(), &info), 0);
    // The mask drops the file type and keeps the permissions with the setuid, setgid and sticky
    // bits, so none of those may be set either.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    WriteBytes(made + "/archive.zip", "archive");
    RemoveUpdateFolder(made);
    EXPECT_FALSE(wxDirExists(made));
}

TEST(Leftovers, AMissingFolderHasNothingToRemove)
{
    EXPECT_TRUE(RemoveLeftovers("/nonexistent/clavorium-data").empty());
}

}  // namespace
