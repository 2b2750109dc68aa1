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
    bool Download;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.Name;
}

class LeftoverNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(LeftoverNames, AreRecognisedExactly)
{
    EXPECT_EQ(IsLeftoverSaveTemporary(GetParam().FileName), GetParam().Temporary);
    EXPECT_EQ(IsLeftoverDownload(GetParam().FileName), GetParam().Download);
}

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
                      NameCase{"Archive", "Clavorium-1.700.zip", false, true},
                      NameCase{"Installer", "setup.exe", false, true},
                      NameCase{"HiddenArchive", ".old.zip", false, false},
                      NameCase{"OtherCase", "SETUP.EXE", false, false},
                      NameCase{"ZipInside", "notes.zip.txt", false, false}),
    [](const auto& info) { return std::string(info.param.Name); });

class LeftoverRemoval : public TempFolderTest {
protected:
    void Make(const wxString& path) { WriteBytes(path, "data"); }
    static bool IsLink(const wxString& path)
    {
        struct stat info {};
        return lstat(path.fn_str(), &info) == 0 && S_ISLNK(info.st_mode);
    }
};

TEST_F(LeftoverRemoval, TakesOnlyRegularFilesDirectlyInTheFolderAndFollowsNoLink)
{
    const wxString data = File("data");
    const wxString elsewhere = File("elsewhere");
    ASSERT_TRUE(wxMkdir(data));
    ASSERT_TRUE(wxMkdir(elsewhere));
    ASSERT_TRUE(wxMkdir(data + "/sub"));
    Make(data + "/Clavorium.ini");
    Make(data + "/.Clavorium.ini.tmp-AbC123");
    Make(data + "/Clavorium.ini.backup");
    Make(data + "/update.zip");
    Make(data + "/sub/.Clavorium.ini.tmp-XyZ789");
    Make(data + "/sub/old.zip");
    Make(elsewhere + "/.Clavorium.ini.tmp-QQQQQQ");
    Make(elsewhere + "/theirs.zip");
    ASSERT_TRUE(wxMkdir(data + "/.Clavorium.ini.tmp-Folder"));
    ASSERT_EQ(symlink((elsewhere + "/.Clavorium.ini.tmp-QQQQQQ").fn_str(),
                      (data + "/.Clavorium.ini.tmp-LinkAa").fn_str()),
              0);
    ASSERT_EQ(symlink((elsewhere + "/theirs.zip").fn_str(), (data + "/linked.zip").fn_str()), 0);
    ASSERT_EQ(symlink(elsewhere.fn_str(), (data + "/folder.zip").fn_str()), 0);

    const std::vector<wxString> temporaries = RemoveRegularFilesIn(data, IsLeftoverSaveTemporary);
    EXPECT_EQ(temporaries, std::vector<wxString>{".Clavorium.ini.tmp-AbC123"});
    const std::vector<wxString> downloads = RemoveRegularFilesIn(data, IsLeftoverDownload);
    EXPECT_EQ(downloads, std::vector<wxString>{"update.zip"});

    EXPECT_FALSE(wxFileExists(data + "/.Clavorium.ini.tmp-AbC123"));
    EXPECT_TRUE(wxFileExists(data + "/Clavorium.ini.backup"));
    EXPECT_FALSE(wxFileExists(data + "/update.zip"));
    EXPECT_TRUE(wxFileExists(data + "/Clavorium.ini"));
    EXPECT_TRUE(wxFileExists(data + "/sub/.Clavorium.ini.tmp-XyZ789"));
    EXPECT_TRUE(wxFileExists(data + "/sub/old.zip"));
    EXPECT_TRUE(wxDirExists(data + "/.Clavorium.ini.tmp-Folder"));
    EXPECT_TRUE(IsLink(data + "/.Clavorium.ini.tmp-LinkAa"));
    EXPECT_TRUE(IsLink(data + "/linked.zip"));
    EXPECT_TRUE(IsLink(data + "/folder.zip"));
    EXPECT_TRUE(wxFileExists(elsewhere + "/.Clavorium.ini.tmp-QQQQQQ"));
    EXPECT_TRUE(wxFileExists(elsewhere + "/theirs.zip"));
}

TEST_F(LeftoverRemoval, AMissingFolderHasNothingToRemove)
{
    EXPECT_TRUE(RemoveRegularFilesIn(File("missing"), IsLeftoverDownload).empty());
}

}  // namespace
