#include "Loader.h"
#include "WorkingDatabase.h"

#include <gtest/gtest.h>

namespace {

// The parameters of a program without a data file; the old-file test also uses them as the
// defaults to fall back on.
ParametersText FirstStart()
{
    return {"", "1.634 2026-03-14 21:30", "pw", "120", "15", "3", "OuiAfficher", "11", "NON", "10",
            ""};
}

// The framework makes a new fixture object for each test, so no rows carry over from one to the
// next.
class Database : public ::testing::Test {
protected:
    void SetUp() override { Db.Open(); }
    WorkingDatabase Db;
};

TEST_F(Database, HoldsOneParametersRowWithItsNumbersAsText)
{
    Db.InsertParameters(FirstStart());
    auto rows = Db.Connection().ExecuteQuery("SELECT * FROM Parameters");
    ASSERT_TRUE(rows.NextRow());
    EXPECT_EQ(rows.GetAsString("FileVersion"), "");
    EXPECT_EQ(rows.GetAsString("PreferredLastUpdate"), "");
    // Naming std::pair in the first element fixes the type of the list, which lets the others be
    // plain braces.
    for (const auto& [column, value] : {std::pair{"SecondsToShutApplication", 120},
                                        {"SecondsToErasePassword", 15},
                                        {"PrinterPaperId", 3},
                                        {"FontSize", 11},
                                        {"SecondsShutoffLag", 10}}) {
        EXPECT_EQ(rows.GetInt(column), value) << column;
    }
    // No second row, so the insert made exactly one.
    EXPECT_FALSE(rows.NextRow());

    Db.SetDelays(90, 20, 5, "NonAfficher");
    // The leading zero shows whether the column holds a number: read back by the query below it is
    // 120, not the text "0120".
    Db.SetParameter(WorkingDatabase::Parameter::FontSize, "0120");
    const auto p = Db.ReadParameters();
    EXPECT_EQ(p->SecondsToShutApplication, "90");
    EXPECT_EQ(p->DisplayPasswordMessage, "NonAfficher");
    EXPECT_EQ(Db.Connection().ExecuteScalar("SELECT FontSize FROM Parameters"), 120);
}

TEST_F(Database, DesktopSettingsHaveTheirDefaultsAndOutliveAMerge)
{
    Db.InsertParameters(FirstStart());
    auto rows = Db.Connection().ExecuteQuery(
        "SELECT typeof(CloseWithDesktop), CloseWithDesktop, TypeEndsWithReturn FROM Parameters");
    ASSERT_TRUE(rows.NextRow());
    EXPECT_EQ(rows.GetAsString(0), "integer");
    EXPECT_EQ(rows.GetInt(1), 1);
    EXPECT_EQ(rows.GetInt(2), 0);
    rows.Finalize();

    Db.SetDesktopSettings({false, true});
    EXPECT_FALSE(Db.ReadDesktopSettings().CloseWithDesktop);
    EXPECT_TRUE(Db.ReadDesktopSettings().TypeEndsWithReturn);
    // They travel as the other settings do, each with its own moment.
    DataFileSnapshot s = Db.Snapshot();
    EXPECT_EQ(s.Parameters.Extra.at("CloseWithDesktop"), "0");
    EXPECT_FALSE(s.Parameters.StampOf("CloseWithDesktop").Moment.empty());
    Db.Replace(s);
    EXPECT_FALSE(Db.ReadDesktopSettings().CloseWithDesktop);
    EXPECT_TRUE(Db.ReadDesktopSettings().TypeEndsWithReturn);
    s.Parameters.Extra["CloseWithDesktop"] = "1";
    Db.Replace(s);
    EXPECT_TRUE(Db.ReadDesktopSettings().CloseWithDesktop);
}

TEST_F(Database, StoresQuotesAndStatementTextAsPlainValues)
{
    // Holds both kinds of quote and a complete statement, which would break or run if values were
    // pasted into SQL text.
    const wxString tricky = "O'Brien\"; DROP TABLE Sites; --";
    Db.InsertParameters(FirstStart());
    Db.SetApplicationPassword(tricky);
    Db.AddLoginId(tricky);
    Db.InsertNewSite(
        {tricky, "https://x/?a='1'", tricky, tricky, "2026-01-01T00:00:00", "EmptyData", 9});
    EXPECT_EQ(Db.ReadParameters()->ApplicationPassword, tricky);
    EXPECT_EQ(Db.LoginIds(), std::vector<wxString>{tricky});
    const auto site = Db.ReadSite(tricky);
    ASSERT_TRUE(site);
    EXPECT_EQ(site->SiteUrl, "https://x/?a='1'");
    EXPECT_EQ(site->AccessCount, 0);  // a new site takes the column default
    EXPECT_EQ(*Db.ReadPassword(tricky), tricky);
}

TEST_F(Database, RenamesCountsAndListsSites)
{
    // InsertSite keeps the count it is given, unlike InsertNewSite, so the sites start at 3, 3 and
    // 12.
    Db.InsertSite({"b", "", "", "", "t", "EmptyData", 3});
    Db.InsertSite({"a", "", "", "", "t", "EmptyData", 3});
    Db.InsertSite({"C", "", "", "", "t", "EmptyData", 12});
    Db.CountUse("a", 4, "2026-02-02T10:00:00");
    // Most used first: C with 12, a raised from 3 to 4, then b with 3.
    const auto list = Db.SitesForList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].first, "C");
    EXPECT_EQ(list[1].first, "a");
    EXPECT_EQ(list[2].first, "b");

    Db.ModifyAndRenameSite("b", {"B2", "u", "id", "pw", "t2", "more", 0});
    EXPECT_FALSE(Db.ReadSite("b"));
    // The count stays 3 although the new record says 0: a rename keeps the uses so far.
    EXPECT_EQ(Db.ReadSite("B2")->AccessCount, 3);
    // "a" is already taken, so the rename fails instead of replacing that site.
    EXPECT_THROW(Db.ModifyAndRenameSite("B2", {"a", "", "", "", "", "", 0}), wxSQLite3Exception);

    const auto saved = Db.SitesForSaving();  // binary order: upper case first
    EXPECT_EQ(saved.front().WebSite, "B2");
    EXPECT_EQ(saved.back().WebSite, "a");
}

TEST_F(Database, PrintsTheSitesByNameWhateverOrderTheyCameIn)
{
    Db.InsertSite({"b", "", "", "", "t", "EmptyData", 0});
    Db.InsertSite({"c", "", "", "", "t", "EmptyData", 0});
    Db.ModifyAndRenameSite("c", {"a", "", "", "", "t", "EmptyData", 0});
    const auto printed = Db.SitesForPrinting();
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].WebSite, "a");
    EXPECT_EQ(printed[1].WebSite, "b");
}

TEST_F(Database, ATransactionThatIsNotCommittedLeavesNothing)
{
    Db.AddLoginId("kept");
    {
        // Never committed, so leaving the inner braces undoes "new", while "kept" was added before
        // the transaction began and stays.
        Transaction t(Db);
        Db.AddLoginId("new");
        EXPECT_THROW(Db.AddLoginId("kept"), wxSQLite3Exception);
    }
    EXPECT_EQ(Db.LoginIds(), std::vector<wxString>{"kept"});
}

TEST_F(Database, LoaderInsertsEachLoginIdOnceAndDropsNamelessSites)
{
    DataFileHeader header;
    header.LoginIds = {"zed", "amy", "zed"};
    // The repeated "zed" is inserted once, and the ids come back sorted.
    EXPECT_EQ(InsertLoginIds(Db, header), (std::vector<wxString>{"amy", "zed"}));
    EXPECT_EQ(Db.LoginIds().size(), 2u);

    InsertSites(Db, {{"Shop", "", "", "", "t", "EmptyData", 1}, {"", "", "", "", "", "", 0}});
    EXPECT_EQ(Db.SiteCount(), 1);
    // "Other" is new and goes in first, then "Shop" collides with the stored site, so there is
    // something to undo.
    EXPECT_THROW(
        InsertSites(Db, {{"Other", "", "", "", "t", "x", 0}, {"Shop", "", "", "", "t", "x", 0}}),
        wxSQLite3Exception);
    EXPECT_EQ(Db.SiteCount(), 1);  // the failed batch left nothing
}

TEST_F(Database, BulkInsertAndSavingReadAgreeWithTheWrapperOnEveryCharacter)
{
    // One, two, three and four UTF-8 bytes, a quote and an empty value.
    const wxString text = wxString::FromUTF8("a'é€😀z");
    // Six characters but 12 bytes in UTF-8 (1+1+2+3+4+1), so a mix-up of the two counts would
    // show.
    ASSERT_EQ(text.length(), 6u);
    Db.InsertSites({{text, "", text + "1", "p" + text, "t", text, 42}});
    const auto viaWrapper = Db.ReadSite(text);
    ASSERT_TRUE(viaWrapper);
    EXPECT_EQ(viaWrapper->UserId, text + "1");
    EXPECT_EQ(viaWrapper->UserPassword, "p" + text);
    EXPECT_EQ(viaWrapper->SiteUrl, "");
    EXPECT_EQ(viaWrapper->AccessCount, 42);
    // SQLite counts characters in text, so 6 means the bytes were stored as valid UTF-8 text and
    // not as a blob of 12.
    EXPECT_EQ(Db.Connection().ExecuteScalar("SELECT length(WebSite) FROM Sites"), 6);

    // Added second but read first: "Z" comes before "a" in binary order.
    Db.InsertNewSite({"Z" + text, "u", "", "", "t", "EmptyData", 0});
    const auto saved = Db.SitesForSaving();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].WebSite, "Z" + text);
    EXPECT_EQ(saved[0].SiteUrl, "u");
    EXPECT_EQ(saved[1].WebSite, text);
    EXPECT_EQ(saved[1].AdditionalData, text);
    EXPECT_EQ(saved[1].AccessCount, 42);
}

TEST(LoaderParameters, OldFilesKeepTheDefaultsTheyLack)
{
    // Sets only the version, the password and two delays; the paper, font, connection, lag and
    // message values expected below come from FirstStart.
    DataFileHeader old;
    old.LoadedFileVersion = "FV1.00";
    old.ApplicationPassword = "pw";
    old.SecondsToShutApplication = 90;
    old.SecondsToErasePassword = 20;
    const ParametersText p =
        ParametersFromHeader(old, FirstStart(), "1.634 2026-03-14 21:30", "2026-12-15");
    EXPECT_EQ(p.FileVersion, "FV1.00");
    EXPECT_EQ(p.SecondsToShutApplication, "90");
    EXPECT_EQ(p.PrinterPaperId, "3");
    EXPECT_EQ(p.FontSize, "11");
    EXPECT_EQ(p.AutoConnect, "NON");
    EXPECT_EQ(p.SecondsShutoffLag, "10");
    EXPECT_EQ(p.DisplayPasswordMessage, "OuiAfficher");
    // The month of the date passed in, "2026-12-15", as the old header brings no last update of
    // its own.
    EXPECT_EQ(p.PreferredLastUpdate, "12");
}

}  // namespace
