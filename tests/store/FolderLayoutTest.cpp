/*
 * Checks where the program keeps its data and finds its resources, given the platform, the
 * executable's path, its mount point and the XDG setting. The inputs are passed in as values and
 * file existence as a function, so the Windows and the Linux rules both run on whichever system
 * builds the tests. One table drives the data folder choice, and small tests after it cover the
 * parent folder to create and the resource folder.
 */
#include "FolderLayout.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Kind = FolderLayout::Kind;

struct LayoutCase {
    const char* Name;
    Platform On;
    const char* Exe;
    // No value means that the mount point is not known, as in the Windows rows and in
    // LinuxNoMountInfo.
    std::optional<wxString> Mount;
    const char* Xdg;
    Kind Expected;
    const char* DataFolder;
    // False in just the portable rows: there the data folder is not to be created by the program.
    bool Created;
};

// The rows also fix the order of the rules: VCProject in the path wins over Program Files and over
// a removable mount, and both names are matched with their case. A portable copy keeps its data at
// the root of the drive or mount, not beside the executable: /run/media/ann/KEY 1/bin/clavorium
// gives /run/media/ann/KEY 1/ClavoriumData/. A development copy keeps it beside the executable.
const LayoutCase kCases[] = {
    {"WindowsInstalled",
     Platform::Windows,
     R"(C:\Program Files\x\Clavorium.exe)",
     {},
     "",
     Kind::Installed,
     "C:/ProgramData/ClavoriumData/",
     true},
    {"WindowsPortable",
     Platform::Windows,
     R"(E:\Clavorium.exe)",
     {},
     "",
     Kind::Portable,
     R"(E:\ClavoriumData\)",
     false},
    {"WindowsDevelopmentWinsOverProgram",
     Platform::Windows,
     R"(C:\Program Files\VCProject\Release\Clavorium.exe)",
     {},
     "",
     Kind::Development,
     R"(C:\Program Files\VCProject\Release\ClavoriumData\)",
     true},
    {"WindowsLowerCaseProgramIsPortable",
     Platform::Windows,
     R"(C:\program files\x\Clavorium.exe)",
     {},
     "",
     Kind::Portable,
     R"(C:\ClavoriumData\)",
     false},
    {"WindowsLowerCaseVcprojectIsPortable",
     Platform::Windows,
     R"(D:\vcproject\Clavorium.exe)",
     {},
     "",
     Kind::Portable,
     R"(D:\ClavoriumData\)",
     false},
    {"LinuxXdgDataHome", Platform::Linux, "/usr/bin/clavorium", wxString("/"), "/home/ann/.data",
     Kind::Installed, "/home/ann/.data/ClavoriumData/", true},
    {"LinuxDefaultDataHome", Platform::Linux, "/usr/bin/clavorium", wxString("/"), "",
     Kind::Installed, "/home/ann/.local/share/ClavoriumData/", true},
    {"LinuxRelativeXdgIgnored", Platform::Linux, "/usr/bin/clavorium", wxString("/"),
     "relative/path", Kind::Installed, "/home/ann/.local/share/ClavoriumData/", true},
    {"LinuxMedia", Platform::Linux, "/media/ann/STICK/clavorium", wxString("/media/ann/STICK"), "",
     Kind::Portable, "/media/ann/STICK/ClavoriumData/", false},
    {"LinuxRunMediaWithBlank", Platform::Linux, "/run/media/ann/KEY 1/bin/clavorium",
     wxString("/run/media/ann/KEY 1"), "", Kind::Portable, "/run/media/ann/KEY 1/ClavoriumData/",
     false},
    {"LinuxMnt", Platform::Linux, "/mnt/usb/clavorium", wxString("/mnt/usb"), "", Kind::Portable,
     "/mnt/usb/ClavoriumData/", false},
    {"LinuxDevelopmentWinsOverRemovable", Platform::Linux, "/media/ann/STICK/VCProject/clavorium",
     wxString("/media/ann/STICK"), "", Kind::Development,
     "/media/ann/STICK/VCProject/ClavoriumData/", true},
    {"LinuxLowerCaseVcproject", Platform::Linux, "/home/ann/vcproject/clavorium", wxString("/home"),
     "", Kind::Installed, "/home/ann/.local/share/ClavoriumData/", true},
    {"LinuxNoMountInfo", Platform::Linux, "/home/ann/media/clavorium", std::nullopt, "",
     Kind::Installed, "/home/ann/.local/share/ClavoriumData/", true},
};

class Layouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layouts, ChooseTheDataFolder)
{
    const LayoutCase& c = GetParam();
    // The home folder is the same for each row, which is why an empty or relative XDG value is
    // expected to end in /home/ann/.local/share.
    const FolderLayout layout = ChooseFolderLayout(c.On, {c.Exe, c.Xdg, "/home/ann", c.Mount});
    EXPECT_EQ(layout.Layout, c.Expected);
    EXPECT_EQ(layout.DataFolder, c.DataFolder);
    EXPECT_EQ(layout.CreateDataFolder, c.Created);
    EXPECT_EQ(layout.PortableCopy, c.Expected == Kind::Portable);
}

INSTANTIATE_TEST_SUITE_P(Paths, Layouts, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Layouts, TheWindowsInstalledLayoutCreatesProgramDataFirst)
{
    const auto layout =
        ChooseFolderLayout(Platform::Windows, {R"(C:\Program Files\C.exe)", "", "", {}});
    // The data folder lies inside this one, so it has to exist before the data folder can be made.
    EXPECT_EQ(layout.ParentToCreate, "C:/ProgramData");
}

TEST(ResourceFolder, PrefersTheExecutablesFolderWhenTheCatalogueIsThere)
{
    const std::set<wxString> present = {"/opt/c/fr/fr_FR.mo"};
    // Plays the file system with one catalogue in it: /opt/c has its fr/fr_FR.mo and is chosen,
    // /usr/bin has none and the second folder is taken instead.
    const auto exists = [&](const wxString& path) { return present.count(path) > 0; };
    EXPECT_EQ(ChooseResourceFolder("/opt/c", "/usr/share/clavorium", exists), "/opt/c");
    EXPECT_EQ(ChooseResourceFolder("/usr/bin", "/usr/share/clavorium", exists),
              "/usr/share/clavorium");
}

}  // namespace

TEST(InstalledResourceFolder, IsTheShareFolderBesideBin)
{
    EXPECT_EQ(InstalledResourceFolder("/usr/bin"), "/usr/share/clavorium");
    EXPECT_EQ(InstalledResourceFolder("/tmp/prefix/bin"), "/tmp/prefix/share/clavorium");
    // A slash at the end must not count as one more folder level: the result is the same as
    // without it.
    EXPECT_EQ(InstalledResourceFolder("/tmp/prefix/bin/"), "/tmp/prefix/share/clavorium");
}
