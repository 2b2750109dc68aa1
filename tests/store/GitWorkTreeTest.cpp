// What the program asks git, and what git-setup writes for it.
#include "GitWorkTree.h"
#include "TempFolder.h"

#include <cstdlib>

namespace {

struct AttributeCase {
    const char* Name;
    const char* FileName;
    const char* Line;  // empty: refused
};

void PrintTo(const AttributeCase& c, std::ostream* out)
{
    *out << c.Name;
}

class AttributesLine : public ::testing::TestWithParam<AttributeCase> {};

// A pattern reads *, ?, [, \, a blank or a leading "!" its own way: such a
// name would set the attribute on other files, or on none.
TEST_P(AttributesLine, NamesThatFileAloneOrNone)
{
    EXPECT_EQ(GitAttributesLine(wxString::FromUTF8(GetParam().FileName)), GetParam().Line);
}

INSTANTIATE_TEST_SUITE_P(
    Names, AttributesLine,
    ::testing::Values(
        AttributeCase{"DataFile", "Clavorium.ini", "/Clavorium.ini binary merge=clavorium"},
        AttributeCase{"Plain", "my_copy-2.ini", "/my_copy-2.ini binary merge=clavorium"},
        AttributeCase{"Star", "*.ini", ""}, AttributeCase{"Blank", "my copy.ini", ""},
        AttributeCase{"Bracket", "copy[1].ini", ""}, AttributeCase{"Negation", "!x.ini", ""},
        AttributeCase{"Hidden", ".gitattributes", ""}, AttributeCase{"Empty", "", ""},
        AttributeCase{"NonAscii", "Cl\xC3\xA9.ini", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// git runs the driver through sh: the program's path must reach it as one word.
TEST(MergeDriverLine, KeepsTheProgramsPathOneWordForTheShell)
{
    EXPECT_EQ(MergeDriverCommandLine("/usr/bin/clavorium-cli", true),
              "clavorium-cli merge-driver %O %A %B");
    const std::string path = "/opt/it's $(here) `x`/clavorium-cli";
    const std::string line = MergeDriverCommandLine(path, false);
    char file[] = "/tmp/clavorium-driver-XXXXXX";
    const int fd = mkstemp(file);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string script = "set -- " + line + "; printf '%s|%s' \"$1\" \"$2\" > " + file;
    std::string quoted = "'";
    for (const char c : script) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    ASSERT_EQ(std::system(("sh -c " + quoted + "'").c_str()), 0);
    EXPECT_EQ(TempFolderTest::ReadBytes(file), path + "|merge-driver");
    unlink(file);
}

class GitLook : public TempFolderTest {
protected:
    int Git(const std::string& arguments)
    {
        return std::system(("timeout 60 git " + arguments + " >/dev/null 2>&1 </dev/null").c_str());
    }
};

// The folder and the file name are git's arguments, nothing more: a folder
// named like an option, a name that would be a pathspec's glob.
TEST_F(GitLook, APathChangesNothingOfWhatGitIsAsked)
{
    const wxString tree = Folder + "/-C x";
    ASSERT_TRUE(wxMkdir(tree, 0700));
    const std::string quoted = "'" + std::string(tree.fn_str()) + "'";
    ASSERT_EQ(Git("init -q " + quoted), 0);
    WriteBytes(tree + "/Clavorium.ini", "data");
    ASSERT_EQ(Git("-C " + quoted + " add Clavorium.ini"), 0);

    const GitState kept = LookAtGit(tree + "/Clavorium.ini");
    EXPECT_EQ(kept.Status, GitState::Kind::WithoutDriver);
    EXPECT_EQ(kept.TopLevel, tree);
    // Read as a pattern, "*" would be Clavorium.ini; it is no file git keeps.
    EXPECT_EQ(LookAtGit(tree + "/*").Status, GitState::Kind::NotKept);
    EXPECT_EQ(LookAtGit(tree + "/:(glob)*").Status, GitState::Kind::NotKept);
    // Untracked and outside any work tree: nothing to say.
    WriteBytes(tree + "/other.ini", "data");
    EXPECT_EQ(LookAtGit(tree + "/other.ini").Status, GitState::Kind::NotKept);
    EXPECT_EQ(LookAtGit("/proc/Clavorium.ini").Status, GitState::Kind::NotKept);
}

TEST(RunProgram, GivesTheOutputAndEndsAProgramThatTakesTooLong)
{
    std::string out;
    EXPECT_EQ(RunProgram({"sh", "-c", "printf 'a b'; exit 3"}, out), 3);
    EXPECT_EQ(out, "a b");
    EXPECT_EQ(RunProgram({"sleep", "30"}, out, 200), -1);
    EXPECT_EQ(RunProgram({"/nonexistent/program"}, out), -1);
}

}  // namespace
