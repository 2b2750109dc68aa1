// The advice said when git keeps the data file: its commands, pasted into a
// shell, name the very file and folder.
#include "GitAdvice.h"

#include <wx/filename.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Name becomes the last part of the test's name through the generator below, so it has to be
// unique and made of letters, digits or underscores.
struct AdviceCase {
    const char* Name;
    const char* Path;
};

// What the shell makes of words: each on its own line.
std::string AsTheShellReadsIt(const wxString& words)
{
    // The words go into the script unescaped, so sh itself strips their quotes. printf repeats its
    // format for each word it gets: an unquoted blank in a path would give two lines instead of
    // one. A script that fails gives "exit 2" or the like, which equals no path.
    std::string output;
    const int exit = RunProgram({"sh", "-c", "printf '%s\\n' " + words.utf8_string()}, output);
    return exit == 0 ? output : "exit " + std::to_string(exit);
}

// The text between before and after in advice.
wxString Between(const wxString& advice, const wxString& before, const wxString& after)
{
    // The end marker is looked for only behind the start marker, so an earlier copy of it does no
    // harm. When either marker is missing the result is empty, the same as for two markers that
    // touch.
    const int start = advice.Find(before);
    if (start == wxNOT_FOUND) {
        return wxString();
    }
    const wxString rest = advice.Mid(start + before.length());
    const int end = rest.Find(after);
    return end == wxNOT_FOUND ? wxString() : rest.Left(end);
}

class Advice : public ::testing::TestWithParam<AdviceCase> {};

TEST_P(Advice, WithoutTheDriverNamesTheFileToTheShell)
{
    const wxString path = wxString::FromUTF8(GetParam().Path);
    GitState state;
    state.Status = GitState::Kind::WithoutDriver;
    const wxString advice = GitAdvice(state, path);
    const wxString word = Between(advice, "git-setup ", " once in each clone.");
    // An empty word means the advice no longer has the wording around it, which is a different
    // failure from bad quoting.
    ASSERT_FALSE(word.empty()) << advice;
    EXPECT_EQ(AsTheShellReadsIt(word), path.utf8_string() + "\n") << advice;
}

TEST_P(Advice, InAStoppedMergeNamesTheFileAndItsFolderToTheShell)
{
    const wxString path = wxString::FromUTF8(GetParam().Path);
    const wxFileName file(path);
    GitState state;
    state.Status = GitState::Kind::InConflict;
    const wxString advice = GitAdvice(state, path);
    // No check for an empty word is needed here: printf without words prints a bare newline, and
    // that is never the path and a newline.
    const wxString setup = Between(advice, "git-setup ", ", then git checkout");
    EXPECT_EQ(AsTheShellReadsIt(setup), path.utf8_string() + "\n") << advice;
    // The marker holds the file name itself, so each path in the table has to end in
    // Clavorium.ini.
    const wxString folder = Between(advice, "-- Clavorium.ini in ", ", then git add");
    EXPECT_EQ(AsTheShellReadsIt(folder), file.GetPath().utf8_string() + "\n") << advice;

    // With the driver set up only the merge's own steps remain.
    state.DriverConfigured = true;
    // The state is still InConflict from above. Both flags are set together, so this does not show
    // what is advised when just one of them is.
    state.AttributeSet = true;
    const wxString ready = GitAdvice(state, path);
    EXPECT_FALSE(ready.Contains("git-setup")) << ready;
    EXPECT_EQ(AsTheShellReadsIt(Between(ready, "-- Clavorium.ini in ", ", then git add")),
              file.GetPath().utf8_string() + "\n")
        << ready;
}

// Apart from Plain and Accents, each path holds a character the shell can give a meaning to. Left
// unquoted, $HOME would be replaced and `id` would be run, and the semicolon would end the
// command.
INSTANTIATE_TEST_SUITE_P(
    Paths, Advice,
    ::testing::Values(AdviceCase{"Plain", "/home/ann/ClavoriumData/Clavorium.ini"},
                      AdviceCase{"Space", "/home/ann/My Passwords/Clavorium.ini"},
                      AdviceCase{"SingleQuote", "/home/ann/Ann's data/Clavorium.ini"},
                      AdviceCase{"DoubleQuote", "/home/ann/\"shared\"/Clavorium.ini"},
                      AdviceCase{"DollarAndBackquote", "/home/ann/$HOME `id`/Clavorium.ini"},
                      AdviceCase{"Semicolon", "/home/ann/a;b/Clavorium.ini"},
                      AdviceCase{"Accents", "/home/ann/Données été/Clavorium.ini"},
                      AdviceCase{"Tilde", "/tmp/~ann/Clavorium.ini"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Advice, NothingWhenGitMergesTheFileAlready)
{
    GitState state;
    state.Status = GitState::Kind::Ready;
    EXPECT_TRUE(GitAdvice(state, "/a b/Clavorium.ini").empty());
    state.Status = GitState::Kind::NotKept;
    EXPECT_TRUE(GitAdvice(state, "/a b/Clavorium.ini").empty());
}

}  // namespace
