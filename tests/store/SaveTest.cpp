/*
 * Runs whole saves from a working database through the worker into a classic data file, and reads
 * the result back. The fixture prepares the cipher, the session and the database, and Request
 * points the worker at them. The cases cover what a save refuses, what it leaves on disk when it
 * fails, how it merges with a file changed elsewhere, and how an exception in the worker turns
 * into a reported outcome.
 */
#include "PlainText.h"
#include "SaveLocalAppDataThread.h"
#include "TempFolder.h"

#include <wx/log.h>

#include <functional>
#include <new>
#include <stdexcept>

namespace {

class Save : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        BlowfishInit(Cipher, 0, 0);
        // Set here and not in the member list, because the path exists only once the base SetUp
        // has made the temporary folder.
        Session = DataSession(File("Clavorium.ini"));
        Session.StartNew();
        // The classic layout lets the tests read the file back, and write one themselves, with
        // nothing but Cipher.
        Session.SetSaveLayout(DataFileLayout::Classic);
        Db.Open();
        Db.InsertParameters({"", "1.634 2026-03-14 21:30", "pw", "120", "15", "3", "OuiAfficher",
                             "11", "NON", "10", "12"});
        Db.InsertNewSite({"Shop", "", "me", "pw", "2026-01-01T00:00:00", "EmptyData", 0});
    }

    // Holds pointers to the fixture's own members, so a request must not be used beyond the test
    // that made it.
    SaveRequest Request(bool allowed = true) { return {allowed, &Db, &Session, {}, false}; }

    // Keeps wxWidgets' log messages quiet for as long as the fixture lives, since several tests
    // provoke errors on purpose.
    wxLogNull QuietErrors;
    BlowfishContext Cipher;
    DataSession Session;
    WorkingDatabase Db;
};

TEST_F(Save, WritesTheDatabaseOnAWorkerAndReadsBack)
{
    ASSERT_TRUE(SaveLocalAppData(Request()).Written());
    const ParsedDataFile parsed = ReadDataFile(File("Clavorium.ini"), Cipher);
    ASSERT_EQ(parsed.Verdict, DataFileVerdict::Ok);
    EXPECT_EQ(parsed.Sites.front().WebSite, "Shop");
}

TEST_F(Save, WritesNothingUnlessAllowedAndPassworded)
{
    WriteBytes(File("Clavorium.ini"), "previous");
    EXPECT_EQ(SaveLocalAppData(Request(false)).Status, SaveResult::NotAllowed);
    // The request is allowed this time; the empty application password alone must stop the save.
    Db.SetApplicationPassword("");
    EXPECT_EQ(SaveLocalAppData(Request()).Status, SaveResult::NotAllowed);
    EXPECT_EQ(ReadBytes(File("Clavorium.ini")), "previous");
}

TEST_F(Save, AFailedSaveKeepsThePreviousFile)
{
    // The file as this session last wrote it: nothing of another computer to merge.
    ASSERT_TRUE(SaveLocalAppData(Request()).Written());
    const std::string previous = ReadBytes(File("Clavorium.ini"));
    // The address equals the text that marks the end of the records, so the save must fail rather
    // than write it as a field.
    Db.InsertNewSite({"Bad", "LAST_RECORD", "", "", "", "", 0});
    const SaveOutcome outcome = SaveLocalAppData(Request());
    EXPECT_TRUE(outcome.Failed());
    EXPECT_FALSE(outcome.Reason.empty());
    EXPECT_EQ(ReadBytes(File("Clavorium.ini")), previous);
    // The data file is the only entry, so the failed save left no temporary file behind.
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(Save, AFileThatIsNoDataFileIsNeverWrittenOver)
{
    WriteBytes(File("Clavorium.ini"), "previous");
    EXPECT_EQ(SaveLocalAppData(Request()).Status, SaveResult::CannotMerge);
    EXPECT_EQ(ReadBytes(File("Clavorium.ini")), "previous");
}

// The sites go from the database into the file text one by one: the text is
// the one a snapshot of every site gives.
TEST_F(Save, TheSitesReadOneByOneWriteWhatASnapshotWrites)
{
    Db.AddLoginId("ann");
    Db.InsertNewSite({L"\u00c9t\u00e9", "https://ete.example", "ann", "p\u00e9",
                      "2026-01-02T00:00:00", "notes", 3});
    Db.InsertNewSite({"Bank", "", "bob", "pw", "2026-01-03T00:00:00", "EmptyData", 0});
    Db.RemoveSite("Shop");  // a deletion in the change section
    // One side takes the sites from a stream, the other from a full snapshot. The accented name,
    // the use count and the deletion must come out the same in both.
    const PlainBytes streamed =
        BuildRecordText(Db.SnapshotWithoutSites(), Db.StreamSitesForSaving());
    EXPECT_EQ(AsString(streamed), AsString(BuildRecordText(Db.Snapshot())));
    EXPECT_NE(AsString(streamed).find("Bank"), std::string::npos);
}

// What a save wrote is what the next one reads an earlier release's file
// against: a site that release dropped was deleted there.
TEST_F(Save, WhatASaveWroteIsTheBaseOfTheNextMerge)
{
    Db.InsertNewSite({"Bank", "", "bob", "pw", "2026-01-03T00:00:00", "EmptyData", 0});
    ASSERT_TRUE(SaveLocalAppData(Request()).Written());

    DataFileSnapshot old = Db.Snapshot();
    // The removed site was in the file this session saved a moment ago, so its absence must be
    // read as a deletion and not as a site the file never had.
    old.Sites.erase(old.Sites.begin());  // Bank, dropped there
    std::string text = AsString(BuildRecordText(old));
    // Keeps the eleven characters of the marker and drops what follows it, the change section
    // included.
    text.erase(text.find("LAST_RECORD") + 11);  // as an earlier release wrote it
    // Blowfish works on blocks of 8 bytes, so spaces go in front until the length fits: 13 bytes
    // get 3 more, and 16 get a full 8.
    text.insert(0, 8 - text.size() % 8, ' ');
    BlowfishEncipherBuffer(Cipher, reinterpret_cast<unsigned char*>(text.data()), text.size());
    WriteBytes(File("Clavorium.ini"), text);

    ASSERT_TRUE(SaveLocalAppData(Request()).Written());
    const ParsedDataFile parsed = ReadDataFile(File("Clavorium.ini"), Cipher);
    ASSERT_EQ(parsed.Sites.size(), 2u);  // Shop and the end marker
    EXPECT_EQ(parsed.Sites.front().WebSite, "Shop");
}

// A worker whose writer fails in a way the writer itself does not expect.
class FailingWorker : public SaveLocalAppDataThread {
public:
    FailingWorker(const SaveRequest& request, std::function<void()> fail)
        : SaveLocalAppDataThread(request), Fail(std::move(fail))
    {
    }

protected:
    // Throws before the real writer starts, so in these tests the call to the base class is not
    // reached and the file is untouched.
    SaveOutcome Write(const SaveRequest& request) override
    {
        Fail();
        return SaveLocalAppDataThread::Write(request);
    }

private:
    std::function<void()> Fail;
};

struct Unexpected {
    const char* Name;
    std::function<void()> Throw;
};

void PrintTo(const Unexpected& c, std::ostream* os)
{
    *os << c.Name;
}

class UnexpectedFailure : public Save, public ::testing::WithParamInterface<Unexpected> {};

TEST_P(UnexpectedFailure, IsReportedAsAFailedSave)
{
    WriteBytes(File("Clavorium.ini"), "previous");
    FailingWorker worker(Request(), GetParam().Throw);
    // The exception must not escape from the worker; it has to come back as an outcome with a
    // reason.
    const SaveOutcome outcome = RunSaveWorker(worker);
    EXPECT_TRUE(outcome.Failed());
    EXPECT_FALSE(outcome.Reason.empty());
    // "pw" is both the application password and the text of the runtime_error, so the reason must
    // not repeat what an exception says.
    EXPECT_EQ(outcome.Reason.find("pw"), wxString::npos);
    EXPECT_EQ(ReadBytes(File("Clavorium.ini")), "previous");
}

// The last kind throws an int, which a handler for std::exception would not catch.
INSTANTIATE_TEST_SUITE_P(
    Kinds, UnexpectedFailure,
    ::testing::Values(Unexpected{"OutOfMemory", [] { throw std::bad_alloc(); }},
                      Unexpected{"StandardError", [] { throw std::runtime_error("pw"); }},
                      Unexpected{"AnythingElse", [] { throw 42; }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SaveOutcomeDefault, IsAFailureUntilTheFileIsInPlace)
{
    // A path that returns before setting a status therefore reports a failure, not a save that
    // never happened.
    EXPECT_TRUE(SaveOutcome{}.Failed());
}

}  // namespace
