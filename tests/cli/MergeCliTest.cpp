// merge and merge-driver: other copies of a data file merged into it from the
// command line, and git merging two clones' changes through the driver.
#include "CliRun.h"
#include "DataSession.h"
#include "SealedFile.h"

#include <gtest/gtest.h>

namespace {

// The helpers go through DataSession rather than the command line, so a test compares the
// decrypted records a merge left behind. Sealing and unlocking can change a file's bytes, so bytes
// are compared only where a file must be untouched.
class MergeCli : public Cli {
protected:
    // Starts a new session and never opens what is at the path. The password the file is sealed
    // with comes from the snapshot's own parameters, so a test picks another one by changing
    // ApplicationPassword before the call.
    void WriteSealed(const wxString& path, const DataFileSnapshot& snapshot)
    {
        DataSession session(path);
        session.StartNew();
        session.Write(snapshot);
    }
    ParsedDataFile Read(const wxString& path, const wxString& password = "top secret")
    {
        DataSession session(path);
        session.Open();
        // The password is used only when opening left the session without content. The records are
        // then moved out, since the session ends with this function.
        if (!session.HasContent()) {
            session.Unlock(password);
        }
        return std::move(session.File());
    }
    // Name and password must match on the same row, so a site that was merged but kept another
    // password does not count.
    static bool Has(const ParsedDataFile& file, const char* name, const char* password)
    {
        return std::any_of(file.Sites.begin(), file.Sites.end(), [&](const SiteRecord& s) {
            return s.WebSite == name && s.UserPassword == wxString::FromUTF8(password);
        });
    }
    static bool Has(const ParsedDataFile& file, const char* name)
    {
        return std::any_of(file.Sites.begin(), file.Sites.end(),
                           [&](const SiteRecord& s) { return s.WebSite == name; });
    }
    // One site changed on "another computer", later than everything here.
    static DataFileSnapshot With(DataFileSnapshot s, SiteRecord site,
                                 const char* version = "ffffffff=2999-01-01T00:00:00.000Z")
    {
        // The site literals in the tests carry no version, so the stamp that decides which side
        // wins is set here.
        site.Version = version;
        s.Sites.push_back(site);
        // Keeps the rows in name order after the append. With only adds: a site of the same name
        // already in the snapshot stays beside the new one, which is why Change erases it first.
        std::sort(s.Sites.begin(), s.Sites.end(),
                  [](const SiteRecord& a, const SiteRecord& b) { return a.WebSite < b.WebSite; });
        return s;
    }
};

TEST_F(MergeCli, MergesEachOtherCopyAskingItsPasswordWhenItDiffers)
{
    WriteSealed(DataPath(), Sample());
    const wxString same = File("same.ini");
    const wxString other = File("other.ini");
    WriteSealed(same, With(Sample(), {"Forum", "", "ann", "f1", "2026-01-01T00:00:00", "x", 0}));
    DataFileSnapshot otherRecords =
        With(Sample(), {"Mail", "", "ann", "m1", "2026-01-01T00:00:00", "x", 0});
    otherRecords.Parameters.ApplicationPassword = "its own";
    WriteSealed(other, otherRecords);
    const std::string otherBytes = ReadBytes(other);

    // Two input lines serve three files: "top secret" opens the data file and same.ini, and "its
    // own" is the answer for other.ini. The two sites added are Forum from the first copy and Mail
    // from the second.
    const CliRun run = Invoke("merge " + Quote(DataPath()) + " " + Quote(same) + " " + Quote(other),
                              "top secret\nits own\n");
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_NE(run.Err.find("2 sites added"), std::string::npos) << run.Err;
    const ParsedDataFile merged = Read(DataPath());
    EXPECT_TRUE(Has(merged, "Forum", "f1"));
    EXPECT_TRUE(Has(merged, "Mail", "m1"));
    EXPECT_EQ(ReadBytes(other), otherBytes);  // the others are only read

    // The first line still opens the data file and the second fails on the other copy. A wrong
    // password ends with 2, apart from the 1 of a refused merge.
    EXPECT_EQ(Invoke("merge " + Quote(DataPath()) + " " + Quote(other), "top secret\nwrong\n").Exit,
              2);
}

// Enciphers the records directly, without a DataSession, because WriteSealed can only produce the
// sealed form. WriteBytes is qualified since this function stands outside the fixture.
void WriteClassicAt(const wxString& path, const DataFileSnapshot& snapshot)
{
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    TempFolderTest::WriteBytes(path, AsString(EncipherDataFile(snapshot, context)));
}

// A copy anybody could have written: a later row with the planter's password
// and delays, and one site more.
DataFileSnapshot PlantedCopy(DataFileSnapshot s)
{
    s.Parameters.ApplicationPassword = "planted";
    s.Parameters.SecondsToShutApplication = "300";
    // The parameters are dated later than the data file's, so a merge that simply let the later
    // side win would take 300 seconds and the planted password. The tests expect 120 and "top
    // secret" afterwards.
    s.Parameters.Changed = "2999-01-01T00:00:00.000Z";
    s.Sites.push_back({"Planted", "", "ann", "p1", "2026-01-01T00:00:00", "x", 0,
                       "ffffffff=2999-01-01T00:00:00.000Z"});
    return s;
}

TEST_F(MergeCli, AClassicCopyIsMergedIntoASealedFileOnlyWhenAcceptedAndOnlyItsSites)
{
    WriteSealed(DataPath(), Sample());
    const wxString planted = File("planted.ini");
    WriteClassicAt(planted, PlantedCopy(Sample()));
    const std::string before = ReadBytes(DataPath());

    const CliRun refused =
        Invoke("merge " + Quote(DataPath()) + " " + Quote(planted), "top secret\n");
    EXPECT_EQ(refused.Exit, 1);
    EXPECT_NE(refused.Err.find("--accept-unprotected"), std::string::npos) << refused.Err;
    EXPECT_EQ(ReadBytes(DataPath()), before);

    // One input line is enough: it is the data file's password, and none is given for the classic
    // copy even though its records name another.
    const CliRun accepted = Invoke(
        "merge --accept-unprotected " + Quote(DataPath()) + " " + Quote(planted), "top secret\n");
    ASSERT_EQ(accepted.Exit, 0) << accepted.Err;
    EXPECT_TRUE(IsSealedFile(ReadBytes(DataPath())));
    // Unlocking with "top secret" also shows that the planted password did not replace the data
    // file's own.
    const ParsedDataFile merged = Read(DataPath(), "top secret");
    EXPECT_TRUE(Has(merged, "Planted", "p1"));
    EXPECT_EQ(merged.Header.SecondsToShutApplication, 120);
}

// Named on the command line, a copy is opened whatever it costs: the window
// asks first only for copies nobody named.
TEST_F(MergeCli, ACopyThatCostsMoreThanTheFileIsMergedWhenNamed)
{
    WriteSealed(DataPath(), Sample());
    const wxString other = File("costly.ini");
    SealedHeader header = NewSealedHeader();
    // The limit is raised before the key is derived, and the same header goes into SealPlaintext
    // below. Key and header must agree, or the copy could not be opened with its password.
    header.OpsLimit = Sealed::OpsLimit + 1;
    const std::optional<SecretBytes> key = DeriveSealedKey("top secret", header);
    ASSERT_TRUE(key);
    const DataFileSnapshot records =
        With(Sample(), {"Mail", "", "ann", "m1", "2026-01-01T00:00:00", "x", 0});
    WriteBytes(other, AsString(SealPlaintext(BuildRecordText(records), header, *key)));
    const CliRun run = Invoke("merge " + Quote(DataPath()) + " " + Quote(other), "top secret\n");
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_TRUE(Has(Read(DataPath()), "Mail", "m1"));
}

TEST_F(MergeCli, ASealedCopyMergedIntoAClassicFileLeavesItSealed)
{
    // The data file starts out classic, so finding it sealed at the end shows that the merge
    // changed its form. It still opens with the same password.
    WriteDataFile(Sample());
    const wxString other = File("other.ini");
    WriteSealed(other, With(Sample(), {"Mail", "", "ann", "m1", "2026-01-01T00:00:00", "x", 0}));
    const CliRun run = Invoke("merge " + Quote(DataPath()) + " " + Quote(other), "top secret\n");
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_TRUE(IsSealedFile(ReadBytes(DataPath())));
    EXPECT_TRUE(Has(Read(DataPath(), "top secret"), "Mail", "m1"));
}

TEST_F(MergeCli, TheDriverRefusesAClassicBranchInPlaceOfASealedOne)
{
    const wxString a = File("a.ini");
    const wxString b = File("b.ini");
    WriteSealed(a, Sample());
    WriteClassicAt(b, PlantedCopy(Sample()));
    const std::string before = ReadBytes(a);
    const wxString askpass = File("askpass");
    WriteBytes(askpass, "#!/bin/sh\necho 'top secret'\n");
    chmod(askpass.fn_str(), 0700);
    // setsid starts a session with no controlling terminal, so the password can only come from the
    // askpass script, which needs its execute bit for that. The -w makes setsid wait and hand back
    // the command's exit code, which the test checks.
    const std::string prefix =
        "CLAVORIUM_ASKPASS=" + std::string(Quote(askpass)) + " exec setsid -w env ";
    // The arguments follow git's order: ancestor, current, other. Here a.ini is both ancestor and
    // current, and the result is expected in the current one, so a refusal must leave its bytes
    // alone.
    const CliRun refused =
        Invoke("merge-driver " + Quote(a) + " " + Quote(a) + " " + Quote(b), "", prefix);
    EXPECT_EQ(refused.Exit, 1);
    EXPECT_NE(refused.Err.find("--accept-unprotected"), std::string::npos) << refused.Err;
    EXPECT_EQ(ReadBytes(a), before);

    const CliRun accepted =
        Invoke("merge-driver --accept-unprotected " + Quote(a) + " " + Quote(a) + " " + Quote(b),
               "", prefix);
    ASSERT_EQ(accepted.Exit, 0) << accepted.Err;
    EXPECT_TRUE(IsSealedFile(ReadBytes(a)));
    const ParsedDataFile merged = Read(a, "top secret");
    EXPECT_TRUE(Has(merged, "Planted", "p1"));
    EXPECT_EQ(merged.Header.SecondsToShutApplication, 120);
}

// Two clones of one repository, git merging their data files through the driver.
class MergeDriver : public MergeCli {
protected:
    // The order matters: AskPass is set before the first Git call, which passes it on, and clone
    // "one" commits and pushes the attributes with the data file before "two" pulls. Both clones
    // then share the commit "start" as their merge base.
    void SetUp() override
    {
        MergeCli::SetUp();
        AskPass = File("askpass");
        WriteBytes(AskPass, "#!/bin/sh\necho 'top secret'\n");
        chmod(AskPass.fn_str(), 0700);
        Git("init -q --bare " + Quote(File("origin.git")));
        for (const char* clone : {"one", "two"}) {
            Git("clone -q " + Quote(File("origin.git")) + " " + Quote(File(clone)));
            Git("-C " + Quote(File(clone)) + " config user.email a@example.org");
            Git("-C " + Quote(File(clone)) + " config user.name A");
            // Git configuration does not travel with a push, so each clone gets the driver itself,
            // while .gitattributes arrives by the pull. Git replaces %O, %A and %B with the
            // ancestor's, current and other version's files and takes the result from %A.
            Git("-C " + Quote(File(clone)) + " config merge.clavorium.driver " +
                ShellQuote(std::string(CLAVORIUM_CLI) + " merge-driver %O %A %B"));
        }
        WriteBytes(File("one/.gitattributes"), "Clavorium.ini merge=clavorium -diff\n");
        WriteSealed(File("one/Clavorium.ini"), Sample());
        Commit("one", "start");
        // Naming main on the remote side makes the push independent of the branch name git gives a
        // new clone.
        Git("-C " + Quote(File("one")) + " push -q origin HEAD:main");
        Git("-C " + Quote(File("two")) + " pull -q origin main");
    }

    // Returns git's exit code. The output file is overwritten by each call, so it holds only the
    // last command's messages.
    int Git(const std::string& arguments)
    {
        // No terminal: the driver must take the password from CLAVORIUM_ASKPASS.
        const std::string command = "CLAVORIUM_ASKPASS=" + Quote(AskPass) + " setsid -w git " +
                                    arguments + " > " + Quote(Io("git")) + " 2>&1 < /dev/null";
        const int status = std::system(("sh -c " + ShellQuote(command)).c_str());
        return WEXITSTATUS(status);
    }
    // The message goes into the shell command unquoted, so it must be a single plain word.
    void Commit(const char* clone, const char* message)
    {
        Git("-C " + Quote(File(clone)) + " add -A");
        Git("-C " + Quote(File(clone)) + " commit -q -m " + message);
    }
    void Change(const char* clone, const SiteRecord& site)
    {
        const wxString path = File(clone) + "/Clavorium.ini";
        DataSession session(path);
        ASSERT_EQ(session.Open(), SessionProblem::None);
        ASSERT_EQ(session.Unlock("top secret"), SessionProblem::None);
        DataFileSnapshot records = SnapshotOf(session.File());
        // Any row of the same name goes first, so With replaces the site instead of adding a
        // second one.
        records.Sites.erase(
            std::remove_if(records.Sites.begin(), records.Sites.end(),
                           [&](const SiteRecord& s) { return s.WebSite == site.WebSite; }),
            records.Sites.end());
        // Each clone's changes are its own computer's.
        session.Write(With(records, site,
                           std::string(clone) == "one" ? "aaaaaaaa=2999-01-01T00:00:00.000Z"
                                                       : "bbbbbbbb=2999-01-01T00:00:01.000Z"));
        Commit(clone, "change");
    }

    wxString AskPass;
};

// Clone "two" commits without having pulled the changes of "one", so the histories part after
// "start" and the pull needs a real merge.
TEST_F(MergeDriver, MergesChangesToDifferentSitesAndToTheSameSite)
{
    Change("one", {"Forum", "", "ann", "f1", "2026-01-01T00:00:00", "x", 0});
    Change("one", {"Bank", "https://b", "ann", "from one", "2026-01-01T00:00:00", "EmptyData", 3});
    Git("-C " + Quote(File("one")) + " push -q origin HEAD:main");
    Change("two", {"Mail", "", "ann", "m1", "2026-01-01T00:00:00", "x", 0});
    // Differs from the Bank row of "one" in the password alone, so that is the only field the two
    // edits dispute.
    SiteRecord bank{"Bank", "https://b", "ann", "from two", "2026-01-01T00:00:00", "EmptyData", 3};
    Change("two", bank);

    // With --no-rebase the pull makes one merge of both branch ends instead of replaying commits.
    // Exit code 0 means that the driver settled the file without a conflict.
    ASSERT_EQ(Git("-C " + Quote(File("two")) + " pull -q --no-rebase origin main"), 0)
        << ReadBytes(Io("git"));
    const ParsedDataFile merged = Read(File("two") + "/Clavorium.ini");
    EXPECT_TRUE(Has(merged, "Forum", "f1"));
    EXPECT_TRUE(Has(merged, "Mail", "m1"));
    // Changed on both sides apart: the later wins, the other password is kept
    // in the site's history, the additional data left alone.
    const auto at = std::find_if(merged.Sites.begin(), merged.Sites.end(),
                                 [](const SiteRecord& s) { return s.WebSite == "Bank"; });
    ASSERT_NE(at, merged.Sites.end());
    // The stamp of "two" is one second later, 00:00:01 against 00:00:00, so its password wins and
    // "from one" moves to Earlier, marked Apart.
    EXPECT_EQ(at->UserPassword, "from two");
    EXPECT_EQ(at->AdditionalData, "EmptyData");
    EXPECT_TRUE(std::any_of(at->Earlier.begin(), at->Earlier.end(), [](const EarlierValue& e) {
        return e.Field == SiteField::Password && e.Value == "from one" && e.Apart;
    }));
}

TEST_F(MergeDriver, WithoutTerminalOrAskpassFailsAndLeavesTheFile)
{
    const wxString a = File("a.ini");
    const wxString b = File("b.ini");
    WriteSealed(a, Sample());
    WriteSealed(b, With(Sample(), {"Mail", "", "ann", "m1", "2026-01-01T00:00:00", "x", 0}));
    const std::string before = ReadBytes(a);
    // The variable is unset in case the test's own environment has it, and setsid takes the
    // terminal away, which leaves no source for a password. The message must name both ways, and
    // the non-zero exit tells git that the file is not merged.
    const CliRun run = Invoke("merge-driver " + Quote(a) + " " + Quote(a) + " " + Quote(b), "",
                              "unset CLAVORIUM_ASKPASS; exec setsid -w env ");
    EXPECT_NE(run.Exit, 0);
    EXPECT_NE(run.Err.find("CLAVORIUM_ASKPASS"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("terminal"), std::string::npos) << run.Err;
    EXPECT_EQ(ReadBytes(a), before);
}

}  // namespace
