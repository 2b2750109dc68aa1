// The revision every write moves, and the content revision the finder follows.
#include "WorkingDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace {

// Parameter texts in the order ParametersText declares them. The tests need a settings row to
// exist, not these particular values.
ParametersText Settings()
{
    return {"", "1.634 2026-03-14 21:30", "pw", "120", "15", "3", "OuiAfficher", "11", "NON", "10",
            ""};
}

// A site with fixed texts apart from name and address, so that a row which overwrites or renames
// differs only in what it passes.
SiteRecord Site(const wxString& name, const wxString& url = "https://example.org")
{
    return {name, url, "ann", "pw", "2026-01-01T10:00:00", "EmptyData", 0};
}

struct WriteCase {
    const char* Name;
    std::function<void(WorkingDatabase&)> Write;
    // Whether the write must move the content revision as well. When false, the test demands that
    // it stays exactly equal, not merely close.
    bool ChangesSiteTexts;
};

void PrintTo(const WriteCase& c, std::ostream* out)
{
    *out << c.Name;
}

// Starts from the present snapshot, so the settings and login ids go back unchanged and only the
// list of sites differs.
DataFileSnapshot WithSites(WorkingDatabase& db, std::vector<SiteRecord> sites)
{
    DataFileSnapshot s = db.Snapshot();
    s.Sites = std::move(sites);
    return s;
}

// Each lambda runs on a fresh database that already holds the settings, the login id "ann" and the
// site "Bank". A new kind of write belongs here with the flag that says whether the finder has to
// read the sites again.
const WriteCase kWrites[] = {
    {"NewSite", [](WorkingDatabase& db) { db.InsertNewSite(Site("Shop")); }, true},
    {"SitesFromAFile", [](WorkingDatabase& db) { db.InsertSites({Site("Shop")}); }, true},
    {"Overwrite",
     [](WorkingDatabase& db) { db.OverwriteSite(Site("Bank", "https://new.example")); }, true},
    {"Rename", [](WorkingDatabase& db) { db.ModifyAndRenameSite("Bank", Site("Bank2")); }, true},
    {"Remove", [](WorkingDatabase& db) { db.RemoveSite("Bank"); }, true},
    {"Restore",
     [](WorkingDatabase& db) {
         // The id has to be read before the removal, as ReadSite looks the site up by name among
         // the present ones.
         const wxString id = db.ReadSite("Bank")->Id;
         db.RemoveSite("Bank");
         // Taken between removal and restoring: the outer test compares only the start with the
         // end, and would pass if the removal alone had moved the number.
         const std::uint64_t removed = db.ContentRevision();
         db.RestoreSite(id);
         EXPECT_NE(db.ContentRevision(), removed);
     },
     true},
    {"InATransaction",
     [](WorkingDatabase& db) {
         Transaction transaction(db);
         db.InsertNewSite(Site("Shop"));
         transaction.Commit();
     },
     true},
    {"RolledBack",  // read again for nothing: never missed
     [](WorkingDatabase& db) {
         // Goes out of scope without Commit, which rolls the insert back. The number must still
         // have moved by then.
         Transaction transaction(db);
         db.InsertNewSite(Site("Shop"));
     },
     true},
    {"Replace", [](WorkingDatabase& db) { db.Replace(WithSites(db, {Site("Mail")})); }, true},
    {"ReplaceWithTheSame",
     [](WorkingDatabase& db) { db.Replace(WithSites(db, db.SitesForSaving())); }, true},
    {"StatementOnTheConnection",
     [](WorkingDatabase& db) {
         // Bypasses the methods of WorkingDatabase, so the revision has to follow the connection
         // itself and not calls made by each method.
         db.Connection().ExecuteUpdate("UPDATE Sites SET SiteUrl = 'https://x.example'");
     },
     true},
    {"CloseAndOpen",
     [](WorkingDatabase& db) {
         db.Close();
         db.Open();
     },
     true},
    {"UseCounted", [](WorkingDatabase& db) { db.CountUse("Bank", 1, "2026-01-02T10:00:00"); },
     false},
    {"Setting",
     [](WorkingDatabase& db) { db.SetParameter(WorkingDatabase::Parameter::FontSize, "12"); },
     false},
    {"Delays", [](WorkingDatabase& db) { db.SetDelays(90, 20, 5, "NonAfficher"); }, false},
    {"DesktopSettings",
     [](WorkingDatabase& db) {
         db.SetDesktopSettings({false, true});
     },
     false},
    {"ApplicationPassword", [](WorkingDatabase& db) { db.SetApplicationPassword("new"); }, false},
    {"LoginIds",
     [](WorkingDatabase& db) {
         // The three steps cancel out and leave the list as it was, yet the revision must move: it
         // counts writes, not differences.
         db.AddLoginId("bob");
         db.RenameLoginId("bob", "carol");
         db.DeleteLoginId("carol");
     },
     false},
    {"NamelessSitesDropped",
     [](WorkingDatabase& db) {
         // The raw insert is what moves the content revision in this row, hence the flag true.
         // Dropping the nameless record afterwards must leave that number alone.
         db.Connection().ExecuteUpdate("INSERT INTO Sites (WebSite) VALUES ('')");
         const std::uint64_t inserted = db.ContentRevision();
         db.DropNamelessSites();
         EXPECT_EQ(db.ContentRevision(), inserted);
     },
     true},
};

class Revision : public ::testing::TestWithParam<WriteCase> {
protected:
    void SetUp() override
    {
        // The settings go in before the writes under test, as several rows change a setting that
        // must already be there.
        Db.Open();
        Db.InsertParameters(Settings());
        Db.AddLoginId("ann");
        Db.InsertNewSite(Site("Bank"));
    }
    WorkingDatabase Db;
};

TEST_P(Revision, EveryWriteMovesItAndOnlyTheSitesTextsMoveTheContentRevision)
{
    // Read after SetUp, whose own inserts have already moved both numbers.
    const std::uint64_t revision = Db.Revision();
    const std::uint64_t content = Db.ContentRevision();
    GetParam().Write(Db);
    EXPECT_GT(Db.Revision(), revision);
    if (GetParam().ChangesSiteTexts) {
        EXPECT_GT(Db.ContentRevision(), content);
    } else {
        EXPECT_EQ(Db.ContentRevision(), content);
    }
}

INSTANTIATE_TEST_SUITE_P(Writes, Revision, ::testing::ValuesIn(kWrites),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(RevisionReads, ReadingMovesNeither)
{
    WorkingDatabase db;
    db.Open();
    db.InsertNewSite(Site("Bank"));
    const std::uint64_t revision = db.Revision();
    db.SitesForFinding();
    db.ReadSite("Bank");
    db.Snapshot();
    EXPECT_EQ(db.Revision(), revision);
    // Both numbers are equal here because the only write since opening was a new site, which moves
    // them together; no setting was written that would set them apart.
    EXPECT_EQ(db.ContentRevision(), revision);
}

// A setting changed inside a merge's Replace is not subtracted twice: the
// content revision never comes back to a number it had.
TEST(RevisionReads, NeverComesBackToANumberItHad)
{
    WorkingDatabase db;
    db.Open();
    db.InsertParameters(Settings());
    // Holds the numbers seen so far; insert reports false in second when the number is already
    // there, which is how a repeat is caught.
    std::set<std::uint64_t> seen{db.ContentRevision()};
    for (int i = 0; i < 5; ++i) {
        DataFileSnapshot s = db.Snapshot();
        s.Sites = {Site(wxString::Format("Site%d", i))};
        db.Replace(s);
        EXPECT_TRUE(seen.insert(db.ContentRevision()).second) << i;
        // Moves the revision but not the content revision, so the next round starts with a
        // different gap between the two than the last one did.
        db.CountUse(s.Sites[0].WebSite, i, "2026-01-02T10:00:00");
    }
}

}  // namespace
