// git-setup with real git: two clones of one bare repository holding a data
// folder, edits made apart on each side, and a pull that git merges through
// the driver; without the driver, the commands that write say what to run.
#include "CliRun.h"
#include "DataSession.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class GitSetup : public Cli {
protected:
    void SetUp() override
    {
        Cli::SetUp();
        AskPass = Io("askpass");
        WriteBytes(AskPass, "#!/bin/sh\necho 'top secret'\n");
        chmod(AskPass.fn_str(), 0700);
        ASSERT_EQ(Git("init -q --bare " + Quote(File("origin.git"))), 0) << GitOutput();
        for (const char* clone : {"one", "two"}) {
            ASSERT_EQ(Git("clone -q " + Quote(File("origin.git")) + " " + Quote(File(clone))), 0)
                << GitOutput();
            Git("-C " + Quote(File(clone)) + " config user.email a@example.org");
            Git("-C " + Quote(File(clone)) + " config user.name A");
            ASSERT_TRUE(wxMkdir(File(clone) + "/ClavoriumData", 0700));
        }
        DataFileSnapshot start = Sample();
        DataSession session(DataIn("one"));
        session.StartNew();
        session.Write(start);
    }

    wxString DataIn(const char* clone) { return File(clone) + "/ClavoriumData/Clavorium.ini"; }

    // git without a terminal, bounded in time; a driver it runs takes its
    // passwords from CLAVORIUM_ASKPASS.
    int Git(const std::string& arguments)
    {
        const std::string command = "CLAVORIUM_ASKPASS=" + Quote(AskPass) +
                                    " setsid -w timeout 60 git " + arguments + " > " +
                                    Quote(Io("git")) + " 2>&1 < /dev/null";
        const int status = std::system(("sh -c " + ShellQuote(command)).c_str());
        return WEXITSTATUS(status);
    }
    std::string GitOutput() { return ReadBytes(Io("git")); }

    // clavorium-cli bounded in time, as a user in that clone would run it.
    CliRun Run(const std::string& arguments, const std::string& input = "")
    {
        return Invoke(arguments, input, "exec timeout 60 env ");
    }

    void Commit(const char* clone, const char* message)
    {
        ASSERT_EQ(Git("-C " + Quote(File(clone)) + " add -A"), 0) << GitOutput();
        ASSERT_EQ(Git("-C " + Quote(File(clone)) + " commit -q -m " + message), 0) << GitOutput();
    }

    // The first clone's data folder reaches the second.
    void Share(bool setUp)
    {
        if (setUp) {
            const CliRun run = Run("git-setup " + Quote(DataIn("one")));
            ASSERT_EQ(run.Exit, 0) << run.Err;
        }
        Commit("one", "start");
        ASSERT_EQ(Git("-C " + Quote(File("one")) + " push -q origin HEAD:main"), 0) << GitOutput();
        ASSERT_EQ(Git("-C " + Quote(File("two")) + " pull -q origin main"), 0) << GitOutput();
        if (setUp) {
            const CliRun run = Run("git-setup " + Quote(DataIn("two")));
            ASSERT_EQ(run.Exit, 0) << run.Err;
        }
    }

    // An edit made with the command line in one clone, committed there.
    void Import(const char* clone, const std::string& row)
    {
        const wxString csv = Io("sites.csv");
        WriteBytes(csv, "name,url,username,password,note\n" + row + "\n");
        const CliRun run = Run("import " + Quote(DataIn(clone)) + " " + Quote(csv), "top secret\n");
        ASSERT_EQ(run.Exit, 0) << run.Err;
        Commit(clone, "edit");
    }

    // Edits apart: one adds a site and pushes, two adds another, then pulls.
    int EditApartAndPull()
    {
        Import("one", "Forum,https://f,ann,from one,");
        EXPECT_EQ(Git("-C " + Quote(File("one")) + " push -q origin HEAD:main"), 0) << GitOutput();
        Import("two", "Mail,https://m,bob,from two,");
        return Git("-C " + Quote(File("two")) + " pull -q --no-rebase origin main");
    }

    ParsedDataFile Read(const wxString& path)
    {
        DataSession session(path);
        session.Open();
        if (!session.HasContent()) {
            session.Unlock("top secret");
        }
        return std::move(session.File());
    }
    static bool Has(const ParsedDataFile& file, const char* name, const char* password)
    {
        return std::any_of(file.Sites.begin(), file.Sites.end(), [&](const SiteRecord& s) {
            return s.WebSite == name && s.UserPassword == password;
        });
    }
    void ExpectNoConflictLeft(const char* clone)
    {
        EXPECT_EQ(Git("-C " + Quote(File(clone)) + " ls-files -u"), 0);
        EXPECT_EQ(GitOutput(), "");  // no unmerged entry
        EXPECT_EQ(ReadBytes(DataIn(clone)).find("<<<<<<<"), std::string::npos);
        EXPECT_FALSE(wxFileExists(File(clone) + "/.git/MERGE_HEAD"));
    }

    wxString AskPass;
};

TEST_F(GitSetup, WritesTheAttributesAndTheDriverOnceAndSaysToCommit)
{
    const CliRun run = Run("git-setup " + Quote(DataIn("one")));
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_NE(run.Err.find("commit it"), std::string::npos) << run.Err;
    EXPECT_EQ(ReadBytes(File("one/ClavoriumData/.gitattributes")),
              "/Clavorium.ini binary merge=clavorium\n");
    ASSERT_EQ(Git("-C " + Quote(File("one")) + " config --get merge.clavorium.driver"), 0);
    // Not on the PATH here: the program itself, as one word for the shell git runs it with.
    EXPECT_EQ(GitOutput(), "'" + std::string(CLAVORIUM_CLI) + "' merge-driver %O %A %B\n");
    ASSERT_EQ(
        Git("-C " + Quote(File("one/ClavoriumData")) + " check-attr merge diff -- Clavorium.ini"),
        0);
    EXPECT_EQ(GitOutput(), "Clavorium.ini: merge: clavorium\nClavorium.ini: diff: unset\n");

    // Again: nothing added twice; an attributes file of the user's keeps its lines.
    WriteBytes(File("one/ClavoriumData/.gitattributes"),
               "*.txt text\n/Clavorium.ini binary merge=clavorium\n");
    ASSERT_EQ(Run("git-setup " + Quote(DataIn("one"))).Exit, 0);
    EXPECT_EQ(ReadBytes(File("one/ClavoriumData/.gitattributes")),
              "*.txt text\n/Clavorium.ini binary merge=clavorium\n");
}

TEST_F(GitSetup, TheAttributesFileTakesTheUsersUsualPermissions)
{
    // A file to commit and share: not a secret of its owner's alone.
    const mode_t saved = umask(022);
    const CliRun run = Run("git-setup " + Quote(DataIn("one")));
    umask(saved);
    ASSERT_EQ(run.Exit, 0) << run.Err;
    struct stat info {};
    ASSERT_EQ(lstat(File("one/ClavoriumData/.gitattributes").fn_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(GitSetup, RefusesAFolderOutsideAnyWorkTree)
{
    ASSERT_TRUE(wxMkdir(File("plain"), 0700));
    const CliRun run = Run("git-setup " + Quote(File("plain/Clavorium.ini")));
    EXPECT_EQ(run.Exit, 1);
    EXPECT_NE(run.Err.find("is in no git work tree"), std::string::npos) << run.Err;
    EXPECT_FALSE(wxFileExists(File("plain/.gitattributes")));
}

TEST_F(GitSetup, TheDriverMergesEditsMadeApartAndNoConflictRemains)
{
    Share(true);
    ASSERT_EQ(EditApartAndPull(), 0) << GitOutput();
    ExpectNoConflictLeft("two");
    const ParsedDataFile merged = Read(DataIn("two"));
    ASSERT_EQ(merged.Verdict, DataFileVerdict::Ok);
    EXPECT_TRUE(Has(merged, "Forum", "from one"));
    EXPECT_TRUE(Has(merged, "Mail", "from two"));
    EXPECT_TRUE(Has(merged, "Bank", "p,\"q\""));
    // Set up, a command that writes has nothing to say about git.
    const CliRun run = Run("protect on " + Quote(DataIn("two")), "top secret\n");
    EXPECT_EQ(run.Err.find("git"), std::string::npos) << run.Err;
}

TEST_F(GitSetup, WithoutTheDriverAWritingCommandSaysWhatToRun)
{
    Share(false);
    const CliRun run = Run("protect on " + Quote(DataIn("two")), "top secret\n");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_NE(run.Err.find("Clavorium.ini is kept in git, which cannot merge it by itself: run "
                           "clavorium-cli git-setup " +
                           std::string(DataIn("two").utf8_str()) + " once in each clone."),
              std::string::npos)
        << run.Err;
}

// A pull made before git-setup stops on the file; what the command line then
// says to run mends it.
TEST_F(GitSetup, AMergeStoppedWithoutTheDriverIsSaidAndMendedAsSaid)
{
    Share(false);
    ASSERT_NE(EditApartAndPull(), 0) << "git merged the data file by itself";
    const CliRun said = Run("protect on " + Quote(DataIn("two")), "top secret\n");
    const std::string expected =
        "Clavorium.ini is in the middle of a git merge. Run clavorium-cli git-setup " +
        std::string(DataIn("two").utf8_str()) + ", then git checkout -m -- Clavorium.ini in " +
        std::string((File("two") + "/ClavoriumData").utf8_str()) +
        ", then git add Clavorium.ini and finish the merge (git commit, or git rebase --continue).";
    EXPECT_NE(said.Err.find(expected), std::string::npos) << said.Err;

    ASSERT_EQ(Run("git-setup " + Quote(DataIn("two"))).Exit, 0);
    const std::string folder = Quote(File("two") + "/ClavoriumData");
    ASSERT_EQ(Git("-C " + folder + " checkout -m -- Clavorium.ini"), 0) << GitOutput();
    ASSERT_EQ(Git("-C " + folder + " add Clavorium.ini .gitattributes"), 0) << GitOutput();
    ASSERT_EQ(Git("-C " + folder + " commit -q --no-edit"), 0) << GitOutput();
    ExpectNoConflictLeft("two");
    const ParsedDataFile merged = Read(DataIn("two"));
    EXPECT_TRUE(Has(merged, "Forum", "from one"));
    EXPECT_TRUE(Has(merged, "Mail", "from two"));
}

// An earlier release keeps no change moments: what its copy lacks was deleted
// there only when the common ancestor, %O, held it unchanged.
TEST_F(GitSetup, TheDriverReadsAnEarlierReleasesCopyAgainstTheCommonAncestor)
{
    {
        DataSession classic(DataIn("one"));
        classic.StartNew();
        classic.SetSaveLayout(DataFileLayout::Classic);
        classic.Write(Sample());
    }
    Share(true);
    Import("one", "Forum,https://f,ann,from one,");
    ASSERT_EQ(Git("-C " + Quote(File("one")) + " push -q origin HEAD:main"), 0) << GitOutput();
    // The second computer runs an earlier release, and removes Shop.
    DataFileSnapshot old = Sample();
    old.Sites.pop_back();
    std::string text = AsString(BuildRecordText(old));
    text.erase(text.find("LAST_RECORD") + 11);
    text.insert(0, 8 - text.size() % 8, ' ');
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    BlowfishEncipherBuffer(context, reinterpret_cast<unsigned char*>(text.data()), text.size());
    WriteBytes(DataIn("two"), text);
    Commit("two", "removed");

    ASSERT_EQ(Git("-C " + Quote(File("two")) + " pull -q --no-rebase origin main"), 0)
        << GitOutput();
    ExpectNoConflictLeft("two");
    const ParsedDataFile merged = Read(DataIn("two"));
    EXPECT_TRUE(Has(merged, "Forum", "from one"));
    EXPECT_TRUE(Has(merged, "Bank", "p,\"q\""));
    EXPECT_FALSE(std::any_of(merged.Sites.begin(), merged.Sites.end(),
                             [](const SiteRecord& s) { return s.WebSite == "Shop"; }));
}

TEST_F(GitSetup, IsInTheHelpAndTheManual)
{
    const CliRun run = Invoke("--help");
    EXPECT_NE(run.Out.find("  git-setup\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("clavorium-cli git-setup "), std::string::npos) << run.Out;
    EXPECT_EQ(Invoke("git-setup --help").Exit, 0);
    const std::string manual = ReadBytes(CLAVORIUM_CLI_MANUAL);
    EXPECT_NE(manual.find("\\fBgit\\-setup\\fR \\fIDATAFILE\\fR"), std::string::npos);
}

}  // namespace
