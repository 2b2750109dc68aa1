#include "SaveLocalAppDataThread.h"
#include "TempFolder.h"

#include <wx/log.h>

namespace {

class Save : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        BlowfishInit(Cipher, 0, 0);
        Db.Open();
        Db.InsertParameters({"", "1.634 2026-03-14 21:30", "pw", "120", "15", "3", "OuiAfficher",
                             "11", "NON", "10", "12"});
        Db.InsertNewSite({"Shop", "", "me", "pw", "2026-01-01T00:00:00", "EmptyData", 0});
    }

    SaveRequest Request(bool allowed = true, bool password = true)
    {
        return {allowed, password, &Db, &Cipher, File("Clavorium.ini")};
    }

    wxLogNull QuietErrors;
    BlowfishContext Cipher;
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
    EXPECT_EQ(SaveLocalAppData(Request(false, true)).Status, SaveOutcome::Result::NotAllowed);
    EXPECT_EQ(SaveLocalAppData(Request(true, false)).Status, SaveOutcome::Result::NotAllowed);
    EXPECT_EQ(ReadBytes(File("Clavorium.ini")), "previous");
}

TEST_F(Save, AFailedSaveKeepsThePreviousFile)
{
    WriteBytes(File("Clavorium.ini"), "previous");
    Db.InsertNewSite({"Bad", "LAST_RECORD", "", "", "", "", 0});
    const SaveOutcome outcome = SaveLocalAppData(Request());
    EXPECT_TRUE(outcome.Failed());
    EXPECT_FALSE(outcome.Reason.empty());
    EXPECT_EQ(ReadBytes(File("Clavorium.ini")), "previous");
    EXPECT_EQ(Entries(), 1u);
}

}  // namespace
