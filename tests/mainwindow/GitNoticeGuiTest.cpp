// A data folder kept in git: the window says at start-up what to run when
// git would not merge the data file through the driver, or stopped on it.
#include "MainWindowFixture.h"

#include <cstdlib>

namespace {

struct GitScene {
    const char* Name;
    // Shell commands run in the data folder, a git work tree holding the data file.
    const char* Commands;
    const char* Notice;  // a part of the notice; empty: none
};

void PrintTo(const GitScene& s, std::ostream* out)
{
    *out << s.Name;
}

class GitNotice : public MainWindowTest, public ::testing::WithParamInterface<GitScene> {};

TEST_P(GitNotice, SaysWhatToRunOnceUnlocked)
{
    WriteDataFile(Snapshot("pw", 2));
    const wxString script = Folder + "/scene.sh";
    WriteBytes(script, "set -e\ncd '" + std::string(DataFolder.fn_str()) + "'\ngit init -q\n" +
                           GetParam().Commands + "\n");
    ASSERT_EQ(std::system(("timeout 60 sh '" + script + "' >/dev/null 2>&1 </dev/null").c_str()), 0)
        << GetParam().Commands;

    Clavorium* frame = StartUnlocked(Snapshot("pw", 2));
    ASSERT_TRUE(frame->StartupFinished());
    const wxString notice = GetParam().Notice;
    if (notice.empty()) {
        gui::Pump(200);
        EXPECT_EQ(frame->GetChangesNotice(), "");
    } else {
        ASSERT_TRUE(gui::WaitUntil([&] { return !frame->GetChangesNotice().empty(); }, 5000));
        wxString shown = frame->GetChangesNotice();
        shown.Replace("\n", " ");  // wrapped to the window's width
        EXPECT_TRUE(shown.Contains(notice)) << shown;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, GitNotice,
    ::testing::Values(
        GitScene{"Untracked", "true", ""},
        GitScene{"Committed",
                 "git add Clavorium.ini && git -c user.name=A -c user.email=a@example.org commit "
                 "-q -m start",
                 "clavorium-cli git-setup "},
        GitScene{"WithoutTheDriver", "git add Clavorium.ini",
                 "Clavorium.ini is kept in git, which cannot merge it by itself: run "
                 "clavorium-cli git-setup "},
        GitScene{"WithoutTheAttribute",
                 "git add Clavorium.ini && git config merge.clavorium.driver "
                 "'clavorium-cli merge-driver %O %A %B'",
                 "clavorium-cli git-setup "},
        GitScene{"SetUp",
                 "git add Clavorium.ini && git config merge.clavorium.driver "
                 "'clavorium-cli merge-driver %O %A %B' && echo '/Clavorium.ini binary "
                 "merge=clavorium' > .gitattributes",
                 ""},
        // The index as a merge that stopped on the file leaves it: three stages, none merged.
        GitScene{"InAStoppedMerge",
                 "h=$(git hash-object -w Clavorium.ini) && printf '100644 %s 1\\tClavorium.ini\\n"
                 "100644 %s 2\\tClavorium.ini\\n100644 %s 3\\tClavorium.ini\\n' $h $h $h | git "
                 "update-index --index-info",
                 "Clavorium.ini is in the middle of a git merge"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
