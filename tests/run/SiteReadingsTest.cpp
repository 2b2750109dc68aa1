// The finder and the taken names follow the database's content revision.
#include "SiteReadings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Only the name and address vary, as these are what the changes below act on.
SiteRecord Site(const wxString& name, const wxString& url = "https://example.org")
{
    return {name, url, "ann", "pw", "2026-01-01T10:00:00", "EmptyData", 0};
}

struct ChangeCase {
    const char* Name;
    std::function<void(WorkingDatabase&)> Change;
    const char* Finds;  // a text the change makes found, or lost
    unsigned FoundAfter;
    bool ShopTakenAfter;
};

// gtest finds this by the type's namespace and prints the case's name in place of its raw bytes.
void PrintTo(const ChangeCase& c, std::ostream* out)
{
    *out << c.Name;
}

class Readings : public ::testing::TestWithParam<ChangeCase> {
protected:
    void SetUp() override
    {
        Db.Open();
        Db.InsertNewSite(Site("Bank"));
        Db.InsertNewSite(Site("Shop"));
    }
    WorkingDatabase Db;
    // Declared after Db because it refers to it: members are built in this order and destroyed in
    // reverse. It is built before SetUp opens the database.
    SiteReadings Read{Db};
};

TEST_P(Readings, AChangeIsReadAgainWhoeverMadeIt)
{
    const ChangeCase& c = GetParam();
    // Read before the change, as the window reads them at Ctrl+F.
    const auto before = Read.CurrentFinder().ListedNames();
    ASSERT_TRUE(Read.TakenNames().Holds("shop"));
    c.Change(Db);
    // Asked before CurrentFinder, which reads the sites again and would make the finder current.
    EXPECT_FALSE(Read.FinderCurrent());
    EXPECT_EQ(Read.CurrentFinder().Find(c.Finds).size(), c.FoundAfter);
    // This compares which list it is, not what it holds: after "Overwritten" the names are still
    // Bank and Shop, yet the list must be a new one.
    EXPECT_NE(Read.Finder().ListedNames(), before);
    EXPECT_EQ(Read.TakenNames().Holds("SHOP"), c.ShopTakenAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, Readings,
    ::testing::Values(
        ChangeCase{
            "Overwritten",
            [](WorkingDatabase& db) { db.OverwriteSite(Site("Bank", "https://vault.example")); },
            "vault", 1, true},
        ChangeCase{"Removed", [](WorkingDatabase& db) { db.RemoveSite("Shop"); }, "shop", 0, false},
        ChangeCase{"Renamed",
                   [](WorkingDatabase& db) { db.ModifyAndRenameSite("Shop", Site("Store")); },
                   "store", 1, false},
        ChangeCase{"Added", [](WorkingDatabase& db) { db.InsertNewSite(Site("Mail")); }, "mail", 1,
                   true},
        ChangeCase{"ThroughTheConnection",
                   [](WorkingDatabase& db) {
                       // This goes past the database's own methods for changing sites. Without a
                       // WHERE clause it changes both addresses, hence two found.
                       db.Connection().ExecuteUpdate(
                           "UPDATE Sites SET SiteUrl = 'https://vault.example'");
                   },
                   "vault", 2, true},
        ChangeCase{"Merged",
                   [](WorkingDatabase& db) {
                       // Replace swaps in the whole snapshot, so Bank and Shop are gone and Shop
                       // is free again.
                       DataFileSnapshot s = db.Snapshot();
                       s.Sites = {Site("Mail")};
                       db.Replace(s);
                   },
                   "mail", 1, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Readings, ACountedUseIsNotReadAgain)
{
    const auto names = Read.CurrentFinder().ListedNames();
    // Neither a use count nor a parameter changes what the finder or the taken names hold, so the
    // reading must survive both.
    Db.CountUse("Shop", 1, "2026-01-02T10:00:00");
    Db.SetParameter(WorkingDatabase::Parameter::AutoConnect, "OUI");
    EXPECT_TRUE(Read.FinderCurrent());
    EXPECT_EQ(Read.CurrentFinder().ListedNames(), names);  // the same reading, not a new one
}

TEST_F(Readings, AFinderTakenAtAnEarlierRevisionIsReadAgain)
{
    SiteFinder loaded;
    loaded.SetSites({Site("Bank"), Site("Shop")});
    // The revision is noted before Mail is added, so the finder handed over with it is already out
    // of date, and CurrentFinder reads the sites again.
    const std::uint64_t loadedAt = Db.ContentRevision();
    Db.InsertNewSite(Site("Mail"));
    Read.TakeFinder(std::move(loaded), loadedAt);
    EXPECT_FALSE(Read.FinderCurrent());
    EXPECT_EQ(Read.CurrentFinder().Find("mail").size(), 1u);

    SiteFinder current;
    current.SetSites({Site("Bank"), Site("Shop")});  // what it holds, as a test tells it
    // Now the revision matches, so the finder is kept as given. It lacks Mail although the
    // database has it, which shows that the revision decides, not the contents.
    Read.TakeFinder(std::move(current), Db.ContentRevision());
    EXPECT_TRUE(Read.FinderCurrent());
    EXPECT_TRUE(Read.CurrentFinder().Find("mail").empty());
}

}  // namespace
