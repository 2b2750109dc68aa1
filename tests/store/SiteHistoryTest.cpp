// A site's earlier versions and the removed sites, as the working database
// keeps them and as a merge carries them between computers.
#include "Moments.h"
#include "SnapshotMerge.h"
#include "DataSession.h"
#include "WorkingDatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives one or two working databases through edits, removals and restores, then checks what their
// history, their list of removed sites and a merge of their snapshots hold. Both databases read
// the time from one counter that moves only when a test ticks it, so the test decides which change
// is later. One computer's data reaches the other as a snapshot handed to Replace, and two copies
// that went different ways meet in MergeSnapshots. The last test uses no database: it builds two
// snapshots by hand and asks whether their merge could be written.
constexpr std::int64_t kStart = 1796115600000;  // 2026-12-01T09:00:00.000Z

struct Computer {
    std::unique_ptr<WorkingDatabase> Db = std::make_unique<WorkingDatabase>();
    Computer(std::int64_t* now, const wxString& device)
    {
        Db->Open();
        // The clock keeps the pointer and reads through it at each call, so later ticks are seen
        // here and the counter must outlive this object.
        Db->UseClock(ChangeClock([now] { return *now; }, device));
        Db->InsertParameters({"FV1.11", "1.634", "pw", "120", "15", "3", "OuiAfficher", "11", "NON",
                              "10", "12", ""});
    }
};

SiteRecord Bank(const wxString& password, const wxString& url = "https://bank.example")
{
    return {"Bank", url, "me", password, "2026-12-01T10:00:00", "EmptyData", 0, ""};
}

class SiteHistory : public testing::Test {
protected:
    // Declared before the computers, since their clocks point to it and members are initialised in
    // this order.
    std::int64_t Now = kStart;
    Computer A{&Now, "a"};
    Computer B{&Now, "b"};
    void Tick() { Now += 1000; }
};

TEST_F(SiteHistory, AnEditKeepsWhatItReplacedNewestFirstAndAtMostTen)
{
    A.Db->InsertNewSite(Bank("pw0"));
    for (int i = 1; i <= 12; ++i) {
        Tick();
        A.Db->OverwriteSite(Bank(wxString::Format("pw%d", i)));
    }
    Tick();
    // The password is unchanged, so only the address is replaced. That makes thirteen replaced
    // values: pw0 to pw11 and the first address. The ten typed last are pw11 down to pw2, so the
    // address drops out although it was replaced last.
    A.Db->OverwriteSite(Bank("pw12", "https://new.example"));
    const auto history = A.Db->EarlierVersions("Bank");
    // By when each value was typed: the address, typed first, is the oldest.
    ASSERT_EQ(history.size(), MaxEarlierValues);
    EXPECT_EQ(history[0].Field, SiteField::Password);
    EXPECT_EQ(history[0].Value, "pw11");
    EXPECT_EQ(history[0].When.Device, "a");
    EXPECT_FALSE(history[0].Apart);
    EXPECT_EQ(history.back().Value, "pw2");
    // A use is no edit.
    A.Db->CountUse("Bank", 1, "2026-12-01T11:00:00");
    EXPECT_EQ(A.Db->EarlierVersions("Bank").size(), MaxEarlierValues);
}

TEST_F(SiteHistory, ARemovedSiteIsListedAndRestored)
{
    A.Db->InsertNewSite(Bank("pw0"));
    Tick();
    A.Db->RemoveSite("Bank");
    const auto removed = A.Db->RemovedSites();
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].Site.UserPassword, "pw0");
    B.Db->Replace(A.Db->Snapshot());  // the removal reached the other computer
    // The restore has to read a later clock than the removal B already holds, or the merge below
    // would have no later change to prefer.
    Tick();
    ASSERT_EQ(A.Db->RestoreSite(removed[0].Site.Id), wxString("Bank"));
    EXPECT_TRUE(A.Db->RemovedSites().empty());
    EXPECT_EQ(A.Db->ReadPassword("Bank"), wxString("pw0"));
    // The restore is later than the removal elsewhere: it stands there too.
    const DataFileSnapshot merged = MergeSnapshots(B.Db->Snapshot(), A.Db->Snapshot());
    ASSERT_EQ(merged.Sites.size(), 1u);
    EXPECT_EQ(merged.Sites[0].UserPassword, "pw0");
    EXPECT_FALSE(A.Db->RestoreSite("no such identity"));
}

TEST_F(SiteHistory, ARemovalAndAnEditMadeApartKeepTheSiteWithANotice)
{
    A.Db->InsertNewSite(Bank("pw0"));
    B.Db->Replace(A.Db->Snapshot());
    Tick();
    A.Db->RemoveSite("Bank");
    Tick();
    B.Db->OverwriteSite(Bank("pw1"));
    const DataFileSnapshot ours = A.Db->Snapshot();
    // Both orders are tried because neither side may win merely by being the first argument.
    for (const auto& merged :
         {MergeSnapshots(ours, B.Db->Snapshot()), MergeSnapshots(B.Db->Snapshot(), ours)}) {
        ASSERT_EQ(merged.Sites.size(), 1u);
        EXPECT_EQ(merged.Sites[0].UserPassword, "pw1");
    }
    const MergeSummary summary = Summarise(ours, MergeSnapshots(ours, B.Db->Snapshot()));
    EXPECT_EQ(summary.KeptAfterRemoval, std::vector<wxString>{"Bank"});
    // Kept, it is no removed site to restore.
    A.Db->Replace(MergeSnapshots(ours, B.Db->Snapshot()));
    EXPECT_TRUE(A.Db->RemovedSites().empty());
    EXPECT_FALSE(A.Db->RestoreSite(ours.Sites.empty() ? wxString() : ours.Sites[0].Id));
}

TEST_F(SiteHistory, ASiteKeptAfterARemovalThenRenamedAndRemovedComesBackRenamed)
{
    A.Db->InsertNewSite(Bank("pw0"));
    B.Db->Replace(A.Db->Snapshot());
    Tick();
    A.Db->RemoveSite("Bank");
    Tick();
    B.Db->OverwriteSite(Bank("pw1"));
    // B's edit at two seconds outlasts A's removal at one second, so the site stays, but the
    // removal under the old name comes in with the merge. Removing the site again as Mail then
    // gives one identity two removals.
    B.Db->Replace(MergeSnapshots(B.Db->Snapshot(), A.Db->Snapshot()));
    Tick();
    SiteRecord renamed = Bank("pw1");
    renamed.WebSite = "Mail";
    B.Db->ModifyAndRenameSite("Bank", renamed);
    Tick();
    B.Db->RemoveSite("Mail");
    // Removed under two names: the later removal is the one listed.
    const auto removed = B.Db->RemovedSites();
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].Site.WebSite, "Mail");
    ASSERT_EQ(B.Db->RestoreSite(removed[0].Site.Id), wxString("Mail"));
    EXPECT_EQ(B.Db->ReadPassword("Mail"), wxString("pw1"));
}

TEST_F(SiteHistory, AnEditMadeBeforeARemovalThatSawItIsRemovedWithIt)
{
    A.Db->InsertNewSite(Bank("pw0"));
    Tick();
    A.Db->OverwriteSite(Bank("pw1"));
    // B holds pw1 before it removes the site. That is the difference from an edit made apart: A's
    // copy of the edit is nothing the removal had not seen.
    B.Db->Replace(A.Db->Snapshot());
    Tick();
    B.Db->RemoveSite("Bank");
    const DataFileSnapshot merged = MergeSnapshots(A.Db->Snapshot(), B.Db->Snapshot());
    EXPECT_TRUE(merged.Sites.empty());
    ASSERT_EQ(merged.SiteDeletions.size(), 1u);
    ASSERT_EQ(merged.SiteDeletions[0].Content.size(), 1u);
    EXPECT_EQ(merged.SiteDeletions[0].Content[0].UserPassword, "pw1");
}

TEST_F(SiteHistory, RemovedSitesAreKeptWholeThirtyDaysByThisComputersClock)
{
    A.Db->InsertNewSite(Bank("pw0"));
    A.Db->RemoveSite("Bank");
    DataFileSnapshot s = A.Db->Snapshot();
    // The first ageing dates the removal by the given time; the later calls on the same snapshot
    // find that date already set.
    AgeDeletions(s, Now);
    ASSERT_EQ(s.SiteDeletions.size(), 1u);
    EXPECT_EQ(s.SiteDeletions[0].Seen, Moments::FromMilliseconds(Now));
    // A copy's own date for it is not this computer's: it is dated anew.
    DataFileSnapshot theirs = s;
    theirs.SiteDeletions[0].Seen = "2020-01-01T00:00:00.000Z";
    Admit(A.Db->Snapshot(), theirs, Now);
    EXPECT_TRUE(theirs.SiteDeletions[0].Seen.empty());
    // Past thirty days the site's content goes but the removal itself stays, so a merge can still
    // carry it to a copy that has the site.
    AgeDeletions(s, Now + 31 * Moments::DayMilliseconds);
    ASSERT_EQ(s.SiteDeletions.size(), 1u);
    EXPECT_TRUE(s.SiteDeletions[0].Content.empty());
    AgeDeletions(s, Now + 401 * Moments::DayMilliseconds);
    EXPECT_TRUE(s.SiteDeletions.empty());
}

}  // namespace

namespace {

// Each copy can be written; together they hold more login ids than a file can.
TEST(MergeBounds, AMergeNoFileCouldHoldIsToldBeforeItIsTakenIn)
{
    DataFileSnapshot a;
    DataFileSnapshot b;
    // The two prefixes keep the lists disjoint, so the merge holds 12000 ids, while each copy
    // alone holds 6000 and must still pass.
    for (int i = 0; i < 6000; ++i) {
        a.LoginIds.push_back(wxString::Format("a%05d", i));
        b.LoginIds.push_back(wxString::Format("b%05d", i));
    }
    a.Parameters.ApplicationPassword = b.Parameters.ApplicationPassword = "pw";
    EXPECT_FALSE(WhyUnwritable(a, MaxDataFileSize));
    EXPECT_FALSE(WhyUnwritable(b, MaxDataFileSize));
    const auto why = WhyUnwritable(MergeSnapshots(a, b), MaxDataFileSize);
    ASSERT_TRUE(why);
    EXPECT_EQ(*why, "too many login ids to store");
    // Refused for size this time: 6000 ids of six characters are 36000 bytes before anything else
    // is counted.
    EXPECT_TRUE(WhyUnwritable(a, 1000));
}

}  // namespace
