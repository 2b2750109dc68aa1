// What a run decides without a window: whether it may save, and what a save
// does when another computer changed the file meanwhile. Real files in a
// temporary folder; the questions are answered by the test.
#include "ConflictCopies.h"
#include "DataRun.h"
#include "Loader.h"
#include "TempFolder.h"

#include <wx/log.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <tuple>

namespace {

// Fixed values keep the parameters the run builds independent of the real date and program
// version.
const wxString Version = "1.634 2026-03-14 21:30";
const wxString Today = "2026-12-01";

// The last argument marks who changed the record and when. The records of the file start with
// "a=", and the site added elsewhere gets "b=" and a moment one hour later.
SiteRecord Site(const char* name, const char* password, const char* version)
{
    return {name, "", "me", password, "2026-12-01T10:00:00", "EmptyData", 0, version};
}

// The starting content of most tests: two sites under the password "pw". Tests that need another
// computer's file or a copy add the site Forum, so finding Forum in the database shows that a
// merge took place.
DataFileSnapshot Records()
{
    DataFileSnapshot s;
    s.Parameters = {"FV1.11",      "1.634", "pw",  "120", "15", "3",
                    "OuiAfficher", "11",    "NON", "10",  "12", "2026-12-01T08:00:00.000Z"};
    s.Sites = {Site("Bank", "b0", "a=2026-12-01T08:00:00.000Z"),
               Site("Shop", "s0", "a=2026-12-01T08:00:00.000Z")};
    return s;
}

std::string LayoutName(DataFileLayout layout)
{
    return layout == DataFileLayout::Sealed ? "Sealed" : "Classic";
}

class RunTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        // The base comes first, as the path is made with its File().
        TempFolderTest::SetUp();
        Path = File("Clavorium.ini");
    }
    void TearDown() override
    {
        // The medium is mounted inside the test's folder, so it is unmounted before the base's
        // TearDown runs. Medium is empty unless the mount succeeded.
        if (!Medium.empty()) {
            [[maybe_unused]] const int unmounted = std::system(("umount '" + Medium + "'").c_str());
        }
        TempFolderTest::TearDown();
    }

    void WriteFile(DataFileLayout layout)
    {
        // A session of its own writes the file and ends with this function, so the run under test
        // later finds it as any file on disk.
        DataSession first(Path);
        first.StartNew();
        first.SetSaveLayout(layout);
        first.Write(Records());
    }

    // What the window's start does: the folder locked, the file opened and
    // its password checked, its settings taken, the database filled.
    void Load(const wxString& password = "pw")
    {
        Run.UseDataFile(Path);
        Run.LockFolder();
        Run.Database().Open();
        DataSession& session = Run.Session();
        ASSERT_EQ(session.Open(), SessionProblem::None);
        // A classic file has its content as soon as it is opened. A sealed one has none until the
        // password unlocks it, so this one check lets Load serve both layouts.
        if (!session.HasContent()) {
            ASSERT_EQ(session.Unlock(password), SessionProblem::None);
        }
        // The header's settings are taken before the fill, so that the parameters given to Fill
        // are already those of the file.
        Run.TakeParameters(ParametersFromHeader(
            session.File().Header, Run.CurrentParameters(Version, Today), Version, Today));
        Run.Fill(Run.CurrentParameters(Version, Today));
        // Last, as this is what allows the run to save. A test that wants a refused run calls
        // Refuse afterwards.
        Run.Unlocked();
    }

    // Another computer saves the file, under password, with one more site.
    void SaveThere(const wxString& password)
    {
        // This works past the run under test, which is told nothing and must find the change
        // itself when it next saves or merges.
        DataSession there(Path);
        ASSERT_EQ(there.Open(), SessionProblem::None);
        if (!there.HasContent()) {
            ASSERT_EQ(there.Unlock("pw"), SessionProblem::None);
        }
        DataFileSnapshot records = SnapshotOf(there.File());
        // With "pw" the keys the run holds still open the file. With any other password a sealed
        // file stays closed to it until somebody gives the new one.
        records.Parameters.ApplicationPassword = password;
        records.Parameters.Changed = "2026-12-01T09:00:00.000Z";
        records.Sites.push_back(Site("Forum", "f1", "b=2026-12-01T09:00:00.000Z"));
        ASSERT_EQ(there.Save(records).Status, SaveResult::Written);
    }

    // The data folder on a medium nothing can be written to; false when this
    // run may not mount one.
    bool OnReadOnlyMedium(DataFileLayout layout)
    {
        const wxString medium = Folder + "/medium";
        wxMkdir(medium);
        if (std::system(("mount -t tmpfs tmpfs '" + medium + "' 2>/dev/null").c_str()) != 0) {
            return false;
        }
        // Set only once the mount has succeeded and before anything else can fail, so TearDown
        // also unmounts when the remount below does not work.
        Medium = medium;
        Path = medium + "/Clavorium.ini";
        // The file has to be written while the medium still takes writes. Only then is it mounted
        // again as read-only.
        WriteFile(layout);
        return std::system(("mount -o remount,ro '" + medium + "'").c_str()) == 0;
    }

    std::size_t Asked = 0;
    // Fails the test when a question comes.
    RunAsker Nobody()
    {
        // Each answer is the declining one, so the run can go on to its end after the failure is
        // noted. Tests that expect a question replace just that callback and keep the others as
        // guards.
        RunAsker asker;
        asker.Password = [this](const wxString&) {
            ++Asked;
            ADD_FAILURE() << "a password was asked";
            return std::optional<wxString>();
        };
        asker.AgreesToMerge = [this](const wxString&, Consent) {
            ++Asked;
            ADD_FAILURE() << "a merge was asked about";
            return false;
        };
        asker.CloseWithoutSaving = [this] {
            ++Asked;
            ADD_FAILURE() << "closing without saving was asked";
            return false;
        };
        asker.CopyPassword = [this](const wxString&, DataSession&) {
            ++Asked;
            ADD_FAILURE() << "the password of a copy was asked";
            return std::optional<wxString>();
        };
        return asker;
    }

    // Holds back wxWidgets log messages for as long as it lives. Being declared before Run, it is
    // destroyed after it and covers the run's end too.
    wxLogNull QuietErrors;
    wxString Path;
    wxString Medium;
    DataRun Run;
};

// Where the run is when it is asked whether it may save.
enum class Situation { ReadOnly, Refused, SavedBeside, GivenUp, Unlocked };

const char* SituationName(Situation s)
{
    // The last value leaves the switch and returns below, so the function returns on every path
    // without a default, and a compiler can still warn when a new value lacks its case.
    switch (s) {
        case Situation::ReadOnly:
            return "ReadOnly";
        case Situation::Refused:
            return "Refused";
        case Situation::SavedBeside:
            return "SavedBeside";
        case Situation::GivenUp:
            return "GivenUp";
        case Situation::Unlocked:
            break;
    }
    return "Unlocked";
}

// RunTest brings the files and the run, and the second base adds GetParam, which TEST_P needs.
class MaySaveTable : public RunTest,
                     public testing::WithParamInterface<std::tuple<DataFileLayout, Situation>> {};

// The first half brings the run into its situation and notes whether it may save. The second half
// changes the database, saves unattended and checks the disk: nothing written, the same copy
// beside, or the file with the new site.
TEST_P(MaySaveTable, OnlyAnUnlockedRunSavesAndNothingElseIsWritten)
{
    const auto [layout, situation] = GetParam();
    bool saves = false;
    switch (situation) {
        case Situation::ReadOnly:
            if (!OnReadOnlyMedium(layout)) {
                GTEST_SKIP() << "mounting a file system needs privileges this run lacks";
            }
            Load();
            EXPECT_TRUE(Run.ReadOnly());
            break;
        case Situation::Refused:
            WriteBytes(Path, "no data file");
            Run.UseDataFile(Path);
            ASSERT_TRUE(Run.LockFolder());
            Run.Database().Open();
            // The folder could be locked, so the refusal comes from the content of the file and
            // not from its place.
            EXPECT_NE(Run.Session().Open(), SessionProblem::None);
            Run.Refuse();
            Run.Unlocked();  // a refusal is never undone
            EXPECT_EQ(Run.Stage(), RunStage::Refused);
            break;
        case Situation::SavedBeside: {
            WriteFile(layout);
            Load();
            // Nobody there: a file that cannot be merged without asking is left alone.
            WriteBytes(Path, "written by another program");
            const SaveReport report = Run.Save(SaveMode::Unattended, Nobody());
            ASSERT_EQ(report.Outcome.Status, SaveResult::WrittenBeside);
            EXPECT_TRUE(report.MayClose);
            // The run remembers where it saved, so that a later save can go into the same copy.
            // The second half relies on this.
            EXPECT_EQ(Run.BesideCopy(), report.Outcome.ConflictCopy);
            saves = true;
            break;
        }
        case Situation::GivenUp: {
            WriteFile(layout);
            Load();
            // A record the file cannot hold: the save fails.
            Run.Database().InsertNewSite({"Bad", "LAST_RECORD", "", "", "", "", 0});
            RunAsker asker;
            // Only this question is expected when a save fails. The yes is what lets the window
            // close and moves the run to GivenUp.
            asker.CloseWithoutSaving = [this] {
                ++Asked;
                return true;
            };
            const SaveReport report = Run.Save(SaveMode::Attended, asker);
            EXPECT_TRUE(report.Outcome.Failed());
            EXPECT_TRUE(report.MayClose);
            EXPECT_EQ(Asked, 1u);
            EXPECT_EQ(Run.Stage(), RunStage::GivenUp);
            // Without the bad record, the second save has no reason to fail except the stage of
            // the run. Its status must then be NotAllowed and not another failure.
            Run.Database().RemoveSite("Bad");
            break;
        }
        case Situation::Unlocked:
            WriteFile(layout);
            Load();
            saves = true;
            break;
    }
    EXPECT_EQ(Run.MaySave(), saves);

    // Taken after the situation is set up, so a copy already written beside counts as part of the
    // state that must not change.
    const std::string before = ReadBytes(Path);
    const auto copies = FindConflictCopies(Path);
    // Gives the save something new to write. A write that should not happen would then show in the
    // bytes or in the list of copies.
    Run.Database().InsertNewSite({"Mail", "", "me", "m0", "2026-12-01T10:00:00", "EmptyData", 0});
    const SaveReport report = Run.Save(SaveMode::Unattended, Nobody());
    // Holds in all five situations: a run that may not save must not keep the window open either.
    EXPECT_TRUE(report.MayClose);
    if (!saves) {
        EXPECT_EQ(report.Outcome.Status, SaveResult::NotAllowed);
        EXPECT_EQ(ReadBytes(Path), before);
        EXPECT_EQ(FindConflictCopies(Path), copies);
    } else if (situation == Situation::SavedBeside) {
        // Beside again, into the same copy: the file is still no data file.
        EXPECT_EQ(report.Outcome.ConflictCopy, Run.BesideCopy());
        EXPECT_EQ(ReadBytes(Path), before);
        EXPECT_EQ(FindConflictCopies(Path), copies);
    } else {
        ASSERT_TRUE(report.Outcome.Written());
        // Read back by a fresh session, so the check rests on what is on the disk and not on what
        // the run holds in memory.
        DataSession saved(Path);
        ASSERT_EQ(saved.Open(), SessionProblem::None);
        if (!saved.HasContent()) {
            ASSERT_EQ(saved.Unlock("pw"), SessionProblem::None);
        }
        std::vector<wxString> names;
        for (const SiteRecord& site : SnapshotOf(saved.File()).Sites) {
            names.push_back(site.WebSite);
        }
        // Mail was inserted last but is read back between Bank and Shop, so the order expected is
        // that of the names.
        EXPECT_EQ(names, (std::vector<wxString>{"Bank", "Mail", "Shop"}));
    }
}

// Two layouts times five situations give ten tests, with names such as SealedGivenUp. Each pair
// has its own name, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Table, MaySaveTable,
                         testing::Combine(testing::Values(DataFileLayout::Classic,
                                                          DataFileLayout::Sealed),
                                          testing::Values(Situation::ReadOnly, Situation::Refused,
                                                          Situation::SavedBeside,
                                                          Situation::GivenUp, Situation::Unlocked)),
                         [](const auto& info) {
                             return LayoutName(std::get<0>(info.param)) +
                                    SituationName(std::get<1>(info.param));
                         });

// The file changed on another computer under another password.
enum class Answer { GivesPassword, GivesNone, NobodyThere };

const char* AnswerName(Answer a)
{
    switch (a) {
        case Answer::GivesPassword:
            return "GivesThePassword";
        case Answer::GivesNone:
            return "GivesNone";
        case Answer::NobodyThere:
            break;
    }
    return "NobodyThere";
}

class AnotherPassword : public RunTest,
                        public testing::WithParamInterface<std::tuple<DataFileLayout, Answer>> {};

// The other computer has saved under "new" while the run holds only "pw". Three outcomes follow: a
// classic file merges without a password, a sealed one merges once the password is given, and
// otherwise our records go into a copy beside.
TEST_P(AnotherPassword, IsAskedWhenSomebodyIsThereAndOtherwiseOursGoesBeside)
{
    const auto [layout, answer] = GetParam();
    WriteFile(layout);
    Load();
    SaveThere("new");
    // Kept to show later that the other computer's file was not changed by a single byte when ours
    // had to go beside.
    const std::string theirs = ReadBytes(Path);

    std::vector<wxString> askedFor;
    RunAsker asker = Nobody();
    if (answer != Answer::NobodyThere) {
        // The answer is captured by an initialiser because it is a structured binding, which
        // lambdas can capture directly only since C++20.
        asker.Password = [&, answer = answer](const wxString& path) {
            askedFor.push_back(path);
            return answer == Answer::GivesPassword ? std::optional<wxString>("new")
                                                   : std::optional<wxString>();
        };
    }
    const SaveReport report =
        Run.Save(answer == Answer::NobodyThere ? SaveMode::Unattended : SaveMode::Attended, asker);
    EXPECT_TRUE(report.MayClose);
    EXPECT_TRUE(Run.MaySave());

    // A classic file opens without its password: it is merged, and nobody asked.
    const bool asks = layout == DataFileLayout::Sealed && answer != Answer::NobodyThere;
    // Comparing the whole list also checks the count: the password is asked once, for the data
    // file, or not at all.
    EXPECT_EQ(askedFor, asks ? std::vector<wxString>{Path} : std::vector<wxString>{});
    if (layout == DataFileLayout::Classic || answer == Answer::GivesPassword) {
        ASSERT_TRUE(report.Outcome.Written());
        EXPECT_TRUE(report.TookMerged);
        EXPECT_TRUE(Run.Database().ReadSite("Forum").has_value());
        EXPECT_TRUE(FindConflictCopies(Path).empty());
        // A password that was given is kept for the rest of the run. A classic merge needed none,
        // so the list stays empty there.
        EXPECT_EQ(Run.OtherPasswords(),
                  asks ? std::vector<wxString>{"new"} : std::vector<wxString>{});
        return;
    }
    // Nothing of the other computer's file is written over: ours goes beside.
    ASSERT_EQ(report.Outcome.Status, SaveResult::WrittenBeside);
    EXPECT_EQ(ReadBytes(Path), theirs);
    EXPECT_EQ(FindConflictCopies(Path), std::vector<wxString>{report.Outcome.ConflictCopy});
    EXPECT_EQ(Run.BesideCopy(), report.Outcome.ConflictCopy);
    // Our own copy lies in the same folder as copies from other computers. It is among the skipped
    // ones from the moment it is written.
    EXPECT_EQ(Run.SkippedCopies().count(report.Outcome.ConflictCopy), 1u);
    EXPECT_FALSE(Run.Database().ReadSite("Forum").has_value());

    // Given later, the password merges the file, and the copy beside goes.
    RunAsker later = Nobody();
    later.Password = [](const wxString&) { return std::optional<wxString>("new"); };
    // The same run saves again. This time the file opens, Forum comes in, and since everything is
    // now in the data file, the copy beside is no longer needed.
    ASSERT_TRUE(Run.Save(SaveMode::Attended, later).Outcome.Written());
    EXPECT_TRUE(Run.Database().ReadSite("Forum").has_value());
    EXPECT_TRUE(FindConflictCopies(Path).empty());
    EXPECT_TRUE(Run.BesideCopy().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, AnotherPassword,
                         testing::Combine(testing::Values(DataFileLayout::Classic,
                                                          DataFileLayout::Sealed),
                                          testing::Values(Answer::GivesPassword, Answer::GivesNone,
                                                          Answer::NobodyThere)),
                         [](const auto& info) {
                             return LayoutName(std::get<0>(info.param)) +
                                    AnswerName(std::get<1>(info.param));
                         });

// The red box reaches zero while a window may be open: its save asks nothing,
// not even about a classic copy in place of a sealed file, and the window may close.
// The fill ends once the sites are in; the records go behind it, held here,
// and the next use of the session waits for them to be gone.
TEST_F(RunTest, AFillEndsBeforeItsRecordsGoAndTheSessionWaitsForThem)
{
    // The steps of Load are written out here, because this fill takes a third argument, the
    // callback that holds the records back.
    WriteFile(DataFileLayout::Sealed);
    Run.UseDataFile(Path);
    Run.LockFolder();
    Run.Database().Open();
    ASSERT_EQ(Run.Session().Open(), SessionProblem::None);
    ASSERT_EQ(Run.Session().Unlock("pw"), SessionProblem::None);
    Run.TakeParameters(ParametersFromHeader(Run.Session().File().Header,
                                            Run.CurrentParameters(Version, Today), Version, Today));
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Set by the callback and read by the test, which may be on different threads, hence atomic.
    std::atomic<bool> gone{false};
    // Let go at the latest after a while: a fill that waited for it would end then.
    Run.Fill(Run.CurrentParameters(Version, Today), {}, [&] {
        // Waits for the release, but five seconds at most. If Fill itself waited for this
        // callback, it would return with gone already true, and the next check would fail instead
        // of the test hanging.
        released.wait_for(std::chrono::seconds(5));
        gone = true;
    });
    EXPECT_FALSE(gone);
    // The two sites can already be used while the records they came from are still held back.
    EXPECT_EQ(Run.Database().SiteCount(), 2);
    // A second thread has to release the callback, since the main one is about to block in
    // Run.Session(). The 50 milliseconds give it time to get there first.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release.set_value();
    });
    // Session() returns only when the records are gone, so the list is empty here. A call that did
    // not wait would still find both sites, and gone would be false.
    const bool held = Run.Session().File().Sites.empty();
    // Read before the join, right after the session was handed out, so that it shows what
    // Session() itself waited for.
    EXPECT_TRUE(gone);
    releaser.join();
    EXPECT_TRUE(held);
    Run.Unlocked();
    ASSERT_TRUE(Run.Save(SaveMode::Unattended, Nobody()).Outcome.Written());
    DataSession back(Path);
    ASSERT_EQ(back.Open(), SessionProblem::None);
    ASSERT_EQ(back.Unlock("pw"), SessionProblem::None);
    // The session's list was empty when the save began, so finding both sites again shows that a
    // save takes its records from the database. Records without a name are left out of the count.
    EXPECT_EQ(std::count_if(back.File().Sites.begin(), back.File().Sites.end(),
                            [](const SiteRecord& site) { return !site.WebSite.empty(); }),
              2);
}

TEST_F(RunTest, TheRedBoxSaveAsksNothingAndLetsTheWindowClose)
{
    WriteFile(DataFileLayout::Sealed);
    Load();
    {
        // The block ends this session before the run looks at the file. Write puts a classic file
        // in place of the sealed one, with one more site in it.
        DataSession older(Path);
        older.StartNew();
        older.SetSaveLayout(DataFileLayout::Classic);
        DataFileSnapshot records = Records();
        records.Sites.push_back(Site("Forum", "f1", "b=2026-12-01T09:00:00.000Z"));
        older.Write(records);
    }
    const std::string classic = ReadBytes(Path);
    const SaveReport report = Run.Save(SaveMode::Unattended, Nobody());
    EXPECT_EQ(Asked, 0u);
    EXPECT_TRUE(report.MayClose);
    // The classic file could be read without a password, but taking it in needs consent. With
    // nobody to give it, ours goes beside.
    ASSERT_EQ(report.Outcome.Status, SaveResult::WrittenBeside);
    EXPECT_EQ(ReadBytes(Path), classic);

    // Somebody there is asked; refused, the classic file is left alone again.
    RunAsker asker = Nobody();
    std::vector<Consent> asked;
    asker.AgreesToMerge = [&](const wxString&, Consent consent) {
        asked.push_back(consent);
        return false;
    };
    Run.Save(SaveMode::Attended, asker);
    // One question, and for the reason that the file is unprotected. The list would also show a
    // second question or another reason.
    EXPECT_EQ(asked, std::vector<Consent>{Consent::Unprotected});
    EXPECT_FALSE(Run.Database().ReadSite("Forum").has_value());
}

// After a failure nothing may be asked; the run saves once, then never again.
TEST_F(RunTest, ASaveAfterAFailureIsTheLast)
{
    WriteFile(DataFileLayout::Sealed);
    Load();
    // With a new password on a sealed file the save would normally have to ask, which this mode
    // must not do.
    SaveThere("new");
    const SaveReport report = Run.Save(SaveMode::AfterFailure, Nobody());
    EXPECT_EQ(report.Outcome.Status, SaveResult::WrittenBeside);
    EXPECT_TRUE(report.Saved);
    // The records were written, yet the stage is GivenUp: Saved tells about this one save, the
    // stage about any later one.
    EXPECT_EQ(Run.Stage(), RunStage::GivenUp);
    EXPECT_FALSE(Run.MaySave());
}

TEST_F(RunTest, ThePasswordsOfTheRunAreWipedAtItsEnd)
{
    WriteFile(DataFileLayout::Sealed);
    Load();
    Run.OtherPasswords().push_back("other");
    // The run's own password is tried before those given for other files.
    EXPECT_EQ(Run.PasswordsToTry(), (std::vector<wxString>{"pw", "other"}));
    Run.ForgetPasswords();
    EXPECT_TRUE(Run.ApplicationPassword().empty());
    EXPECT_TRUE(Run.OtherPasswords().empty());
}

// Copies other computers left beside the data file, as a sync tool names them.
enum class Copy { AnotherPassword, Damaged, Unprotected };

const char* CopyName(Copy c)
{
    switch (c) {
        case Copy::AnotherPassword:
            return "UnderAnotherPassword";
        case Copy::Damaged:
            return "Damaged";
        case Copy::Unprotected:
            break;
    }
    return "Unprotected";
}

class ACopy : public RunTest, public testing::WithParamInterface<Copy> {
protected:
    // Beside a sealed file; the copy holds one more site.
    wxString Plant(Copy kind)
    {
        const wxString path = File("Clavorium (Anne's conflicted copy 2026-12-01).ini");
        DataFileSnapshot records = Records();
        records.Sites.push_back(Site("Forum", "f1", "b=2026-12-01T09:00:00.000Z"));
        // Damaged needs no session: plain text that is no data file stands in for the copy.
        if (kind == Copy::Damaged) {
            WriteBytes(path, "written by another program");
            return path;
        }
        // The unprotected copy also has "pw", so it is skipped for its layout and not for its
        // password.
        records.Parameters.ApplicationPassword = kind == Copy::AnotherPassword ? "other" : "pw";
        // The copy is finished under another name and then renamed, so the name a merge looks for
        // never belongs to a half-written file.
        DataSession there(File("elsewhere.ini"));
        there.StartNew();
        there.SetSaveLayout(kind == Copy::Unprotected ? DataFileLayout::Classic
                                                      : DataFileLayout::Sealed);
        there.Write(records);
        wxRenameFile(File("elsewhere.ini"), path);
        return path;
    }
};

// All three kinds come to the same result without anybody there: the copy is reported once,
// nothing is taken from it, and its bytes stay. It must not stop the run from saving either.
TEST_P(ACopy, NobodyCanOpenWithNobodyThereIsSkippedAndReported)
{
    WriteFile(DataFileLayout::Sealed);
    Load();
    const wxString copy = Plant(GetParam());
    const std::string planted = ReadBytes(copy);

    const MergeReport report = Run.MergeFromFolder(Nobody(), false);
    EXPECT_EQ(report.Skipped, std::vector<wxString>{copy});
    EXPECT_FALSE(report.CopiesMerged);
    ASSERT_EQ(report.Steps.size(), 1u);
    EXPECT_EQ(report.Steps[0].What, MergeReport::Step::Kind::Notice);
    // The notice gives the file name without its folder, so the user can find the copy.
    EXPECT_TRUE(report.Steps[0].Text.Contains(wxFileName(copy).GetFullName()))
        << report.Steps[0].Text;
    EXPECT_FALSE(Run.Database().ReadSite("Forum").has_value());
    EXPECT_EQ(ReadBytes(copy), planted);
    EXPECT_TRUE(Run.MaySave());

    // Told once a run: the next change in the folder leaves it alone, silently.
    const MergeReport again = Run.MergeFromFolder(Nobody(), false);
    // The first call has put the copy among those skipped, so the second yields neither an entry
    // nor a notice, though the copy is still there.
    EXPECT_TRUE(again.Skipped.empty());
    EXPECT_TRUE(again.Steps.empty());
    // The red box's save leaves it too.
    EXPECT_TRUE(Run.Save(SaveMode::Unattended, Nobody()).Outcome.Written());
    EXPECT_EQ(ReadBytes(copy), planted);
}

INSTANTIATE_TEST_SUITE_P(Table, ACopy,
                         testing::Values(Copy::AnotherPassword, Copy::Damaged, Copy::Unprotected),
                         [](const auto& info) { return std::string(CopyName(info.param)); });

// A plain test on the fixture of the table above. It has no parameter, so GetParam may not be
// called here, which is why Plant takes the kind as an argument.
TEST_F(ACopy, UnderAnotherPasswordIsAskedForWhenSomebodyIsThereAndGoesOnceSaved)
{
    WriteFile(DataFileLayout::Sealed);
    Load();
    const wxString copy = Plant(Copy::AnotherPassword);
    RunAsker asker = Nobody();
    std::vector<wxString> askedFor;
    asker.CopyPassword = [&](const wxString& path, DataSession& opening) {
        askedFor.push_back(path);
        // The callback does two things: it unlocks the session it is given, and it returns the
        // password so the run can keep it. The merge then reads from that same session.
        EXPECT_EQ(opening.Unlock("other"), SessionProblem::None);
        return std::optional<wxString>("other");
    };
    const MergeReport report = Run.MergeFromFolder(asker, true);
    EXPECT_EQ(askedFor, std::vector<wxString>{copy});
    EXPECT_TRUE(report.Skipped.empty());
    ASSERT_TRUE(report.CopiesMerged);
    ASSERT_EQ(report.Steps.size(), 1u);
    EXPECT_EQ(report.Steps[0].What, MergeReport::Step::Kind::Merged);
    // The copy has Bank, Shop and Forum. The first two are already in the database unchanged, so
    // only one counts as added.
    EXPECT_EQ(report.Steps[0].Summary.Added, 1u);
    EXPECT_TRUE(Run.Database().ReadSite("Forum").has_value());
    EXPECT_EQ(Run.OtherPasswords(), std::vector<wxString>{"other"});

    ASSERT_TRUE(Run.Save(SaveMode::Attended, Nobody()).Outcome.Written());
    // Checked only after the save. Until then the merged records are in the database but not yet
    // in the data file, and the copy may be their only place on disk.
    EXPECT_FALSE(wxFileExists(copy));
}

TEST_F(RunTest, ARunThatMayNotSaveMergesNothing)
{
    WriteFile(DataFileLayout::Sealed);
    Load();
    Run.Refuse();
    // The password is the one the run holds, so the file could be merged. Only the refusal keeps
    // Forum out, as the next test shows by doing the same without it.
    SaveThere("pw");
    const MergeReport report = Run.MergeFromFolder(Nobody(), true);
    EXPECT_TRUE(report.Steps.empty());
    EXPECT_FALSE(Run.Database().ReadSite("Forum").has_value());
}

TEST_F(RunTest, AFileChangedElsewhereIsMergedWithTheKeysHeldAndShown)
{
    WriteFile(DataFileLayout::Sealed);
    Load();
    SaveThere("pw");
    // Neither a question nor a user is needed: the sealed file changed, but "pw" still opens it.
    const MergeReport report = Run.MergeFromFolder(Nobody(), false);
    ASSERT_EQ(report.Steps.size(), 1u);
    EXPECT_EQ(report.Steps[0].What, MergeReport::Step::Kind::Merged);
    EXPECT_EQ(report.Steps[0].Summary.Added, 1u);
    EXPECT_TRUE(Run.Database().ReadSite("Forum").has_value());
}

TEST_F(RunTest, TheDesktopSettingsComeFromTheFilesChangeSection)
{
    DataSession first(Path);
    first.StartNew();
    DataFileSnapshot records = Records();
    // The value is the opposite of the default, so the check after TakeDesktopSettings can tell a
    // setting that was read from one that was left alone.
    records.Parameters.Extra["CloseWithDesktop"] = "0";
    records.Parameters.Extra["TypeEndsWithReturn"] = "1";
    first.Write(records);
    Load();
    // The header lacks them: the defaults, until the database is asked.
    EXPECT_TRUE(Run.Settings().CloseWithDesktop);
    // Works on the filled database, so it has to come after the fill that Load has done.
    Run.TakeDesktopSettings();
    EXPECT_FALSE(Run.Settings().CloseWithDesktop);
    EXPECT_TRUE(Run.Settings().TypeEndsWithReturn);
}

struct Length {
    const char* Name;
    std::size_t Sites;
    bool ReadAhead;  // a mebibyte of text and more: opened in two steps
};

// 6000 sites with 150 characters of additional data each are 900,000 characters, and the names,
// dates and versions take the text past 1,048,576. A shorter record needs more sites to stay above
// that. Three sites stay far below it.
const Length kLengths[] = {{"Short", 3, false}, {"Long", 6000, true}};

class ASealedFile : public RunTest, public testing::WithParamInterface<Length> {};

TEST_P(ASealedFile, IsUnlockedAtThePromptAndFilledWhole)
{
    DataFileSnapshot records = Records();
    records.Sites.clear();
    for (std::size_t i = 0; i < GetParam().Sites; ++i) {
        SiteRecord site = Site("", "p", "a=2026-12-01T08:00:00.000Z");
        // Four digits with leading zeros give names from Site0000 to Site5999, each one different,
        // so no site replaces another and the count at the end is exact.
        site.WebSite = wxString::Format("Site%04zu", i);
        site.AdditionalData = wxString('n', 150);
        records.Sites.push_back(site);
    }
    DataSession first(Path);
    first.StartNew();
    first.Write(records);

    Run.UseDataFile(Path);
    ASSERT_TRUE(Run.LockFolder());
    Run.Database().Open();
    ASSERT_EQ(Run.Session().Open(), SessionProblem::None);
    // A wrong password must leave the session as it was, so that the right one still works on the
    // next line.
    EXPECT_FALSE(Run.UnlockAndReadAhead("wrong"));
    ASSERT_TRUE(Run.UnlockAndReadAhead("pw"));
    // The short file is parsed by the time the call returns. For the long one the call returns
    // while the parsing still goes on.
    EXPECT_EQ(Run.ParsingBehind(), GetParam().ReadAhead);
    if (GetParam().ReadAhead) {
        // The names are there at once, the rest comes behind; the prompt
        // checks a second try against the outline.
        ASSERT_TRUE(Run.EarlyOutline().has_value());
        EXPECT_EQ(Run.EarlyOutline()->Header.ApplicationPassword, "pw");
        EXPECT_EQ(Run.EarlyOutline()->Names.size(), GetParam().Sites);
        // A second try, right or wrong, must neither disturb the parsing under way nor start from
        // the beginning.
        EXPECT_FALSE(Run.UnlockAndReadAhead("wrong"));
        EXPECT_TRUE(Run.UnlockAndReadAhead("pw"));
        // The content of the session may be used only after this. For the short file there is
        // nothing to wait for, so the call is made only here.
        ASSERT_EQ(Run.WaitForParse(), SessionProblem::None);
    }
    ASSERT_TRUE(Run.Session().HasContent());
    Run.TakeParameters(ParametersFromHeader(Run.Session().File().Header,
                                            Run.CurrentParameters(Version, Today), Version, Today));
    Run.Fill(Run.CurrentParameters(Version, Today));
    Run.Unlocked();
    // SiteCount is compared as a signed number, hence the cast. With the long file this also shows
    // that the sites parsed behind the prompt all arrived.
    EXPECT_EQ(Run.Database().SiteCount(), static_cast<long>(GetParam().Sites));
    EXPECT_TRUE(Run.MaySave());
    ASSERT_TRUE(Run.Save(SaveMode::Unattended, Nobody()).Outcome.Written());
}

INSTANTIATE_TEST_SUITE_P(Table, ASealedFile, testing::ValuesIn(kLengths),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
