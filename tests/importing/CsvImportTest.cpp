// A CSV file read for the window's import, and a plan put into the working
// database all at once or not at all.
#include "ApplyImport.h"
#include "CsvImport.h"

#include <gtest/gtest.h>

#include <wx/wxsqlite3.h>

#include <string>

namespace {

// Tests reading and applying apart from each other: CSV text goes through ReadCsvImport, whose
// refusal, layout and row count are compared, while a plan built by hand goes through ApplyImport
// into an open database. The applying tests share a fixture holding one site with an old password,
// so an import undone as a whole shows as that site unchanged and no login ids. Bytes passes the
// length along, so a NUL inside the text does not end it.
PlainBytes Bytes(const std::string& text)
{
    return PlainBytes(text.data(), text.size());
}

struct CsvCase {
    const char* Name;
    std::string Text;
    CsvImport::Refusal Refused;
    // Empty when the result should name no layout at all, which the test maps from a null pointer.
    const char* Format;  // the layout recognised, or the closest one
    std::size_t Rows;
};

class ReadingACsvExport : public ::testing::TestWithParam<CsvCase> {};

TEST_P(ReadingACsvExport, FindsItsLayoutOrSaysWhyNot)
{
    const CsvCase& c = GetParam();
    const CsvImport read = ReadCsvImport(Bytes(c.Text), "2026-01-01T10:00:00");
    EXPECT_EQ(read.Refused, c.Refused);
    const CsvFormat* format = read.Ok() ? read.Format : read.Closest;
    EXPECT_EQ(format == nullptr ? std::string() : std::string(format->Name), c.Format);
    EXPECT_EQ(read.Rows.size(), c.Rows);
}

// The UTF-16 case gives its length of 4, as a string built from the bare literal would stop at the
// first NUL and hold only "n".
INSTANTIATE_TEST_SUITE_P(
    Files, ReadingACsvExport,
    ::testing::Values(
        CsvCase{"Chrome", "name,url,username,password,note\nShop,https://shop.example,ann,pw,\n",
                CsvImport::Refusal::None, "chrome", 1},
        CsvCase{"Bitwarden",
                "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,"
                "login_password,login_totp\n,,login,Shop,,,0,https://shop.example,ann,pw,\n",
                CsvImport::Refusal::None, "bitwarden", 1},
        CsvCase{"Utf16WithoutItsMark", std::string("n\0a\0", 4), CsvImport::Refusal::NotText, "",
                0},
        CsvCase{"Empty", "", CsvImport::Refusal::NoHeader, "", 0},
        CsvCase{"NoKnownColumn", "colour,size\nred,9\n", CsvImport::Refusal::UnknownHeader, "", 0},
        CsvCase{"CloseToChrome", "name,url,username\nShop,https://shop.example,ann\n",
                CsvImport::Refusal::UnknownHeader, "chrome", 0},
        CsvCase{"QuoteNeverClosed", "name,url,username,password\nShop,\"https://x,ann,pw\n",
                CsvImport::Refusal::Unterminated, "", 0}),
    [](const ::testing::TestParamInfo<CsvCase>& info) { return std::string(info.param.Name); });

SiteRecord Site(const char* name, const char* password)
{
    return {name, "https://example.org", "ann", password, "2026-01-01T10:00:00", "EmptyData", 0};
}

class ApplyingAPlan : public ::testing::Test {
protected:
    void SetUp() override
    {
        Db.Open();
        Db.InsertSites({Site("Kept", "old")});
        Plan.NewLoginIds = {"bob"};
        // One full batch and 10 more, then one update: ImportBatch + 11 steps in total. The names
        // differ because the database refuses a name twice.
        for (int i = 0; i < static_cast<int>(ImportBatch) + 10; ++i) {
            Plan.Added.push_back(Site(wxString::Format("New%04d", i).utf8_str(), "pw"));
        }
        Plan.Updated = {Site("Kept", "new")};
    }

    WorkingDatabase Db;
    ImportPlan Plan;
};

TEST_F(ApplyingAPlan, PutsEverySiteAndLoginIdIn)
{
    std::vector<std::size_t> asked;
    // The callback is asked with the sites done so far: before the start, after the full batch,
    // after the 10 left over and after the update. Returning true lets the import go on.
    EXPECT_TRUE(ApplyImport(Db, Plan, [&](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, ImportBatch + 11);
        asked.push_back(done);
        return true;
    }));
    EXPECT_EQ(Db.SiteCount(), static_cast<long>(ImportBatch) + 11);
    EXPECT_EQ(Db.ReadPassword("Kept").value_or(""), "new");
    EXPECT_EQ(Db.LoginIds(), (std::vector<wxString>{"bob"}));
    EXPECT_EQ(asked,
              (std::vector<std::size_t>{0, ImportBatch, ImportBatch + 10, ImportBatch + 11}));
}

TEST_F(ApplyingAPlan, StoppedHalfWayLeavesNothingBehind)
{
    // Agrees at 0 and refuses at the next call, when a full batch has already gone in and has to
    // be undone.
    EXPECT_FALSE(ApplyImport(Db, Plan, [](std::size_t done, std::size_t) { return done == 0; }));
    EXPECT_EQ(Db.SiteCount(), 1);
    EXPECT_EQ(Db.ReadPassword("Kept").value_or(""), "old");
    EXPECT_TRUE(Db.LoginIds().empty());
}

TEST_F(ApplyingAPlan, ARowTheDatabaseRefusesLeavesNothingBehind)
{
    // Stands last in Added, so the rows before it are there to be undone.
    Plan.Added.push_back(Site("Kept", "twice"));  // a name already there
    EXPECT_THROW(ApplyImport(Db, Plan), wxSQLite3Exception);
    EXPECT_EQ(Db.SiteCount(), 1);
    EXPECT_EQ(Db.ReadPassword("Kept").value_or(""), "old");
    EXPECT_TRUE(Db.LoginIds().empty());
}

}  // namespace
