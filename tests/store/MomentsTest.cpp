// The change clock and the moments a copy from elsewhere may hold: planted,
// from a clock out of step, or from many runs.
#include "Moments.h"
#include "SnapshotMerge.h"

#include <sodium.h>
#include <wx/ffile.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Milliseconds since 1970 in UTC. The expected texts below are written out from this instant, so
// changing it means changing them too.
constexpr std::int64_t kNow = 1796115600000;  // 2026-12-01T09:00:00.000Z
constexpr std::int64_t kDay = 86400000;

TEST(ChangeClock, AMomentAtTheFormatsLastInstantDoesNotFreezeIt)
{
    std::int64_t now = kNow;
    // The clock reads the time through this lambda, which holds a reference: changing now moves
    // the time for a clock already made.
    ChangeClock clock([&now] { return now; }, "dev");
    clock.Observe(Moments::Last);
    const wxString first = clock.NextMoment();
    // The moment observed is taken as 09:00:00.000, this clock's own time, and the next one is a
    // millisecond later. Had it been followed, there would be no later moment left to give.
    EXPECT_EQ(first, "2026-12-01T09:00:00.001Z");
    const wxString second = clock.NextMoment();
    EXPECT_GT(second, first);
    // A second is more than the milliseconds handed out so far, so the clock gives the time itself
    // again, with nothing added.
    now += 1000;
    EXPECT_EQ(clock.NextMoment(), "2026-12-01T09:00:01.000Z");
}

TEST(ChangeClock, AMomentMoreThanADayAheadIsReadAsThisClock)
{
    ChangeClock clock([] { return kNow; }, "dev");
    clock.Observe(Moments::FromMilliseconds(kNow + 2 * kDay));
    EXPECT_EQ(clock.NextMoment(), "2026-12-01T09:00:00.001Z");
    // Within a day it is another clock a little ahead, and is followed.
    clock.Observe("2026-12-01T20:00:00.000Z");
    // 20:00 is eleven hours ahead of kNow, inside the limit of a day, so the next moment comes one
    // millisecond after it although the time has not moved.
    EXPECT_EQ(clock.NextMoment(), "2026-12-01T20:00:00.001Z");
}

TEST(ChangeClock, NeverGoesBackwards)
{
    std::int64_t now = kNow;
    ChangeClock clock([&now] { return now; }, "dev");
    wxString last = clock.NextMoment();
    // The steps add up: against kNow the time goes to a day before, a millisecond less, the same
    // again, almost four days after, then almost one day after. Each observed moment is three days
    // ahead of the time just set, so it is beyond the limit every round.
    for (const std::int64_t step :
         {-kDay, std::int64_t{-1}, std::int64_t{0}, 5 * kDay, -3 * kDay}) {
        now += step;
        clock.Observe(Moments::FromMilliseconds(now + 3 * kDay));
        const wxString next = clock.NextMoment();
        // Comparing as text works because the moments have a fixed width, with the largest unit
        // first.
        EXPECT_GT(next, last);
        last = next;
    }
}

TEST(ThisDevice, IsTheDigestOfTheMachineId)
{
    wxString id;
    wxFFile file("/etc/machine-id", "r");
    // Trim changes id in place, so the newline at the end of the file is gone before the digest is
    // made below.
    if (!file.IsOpened() || !file.ReadAll(&id) || id.Trim().empty()) {
        GTEST_SKIP() << "no machine id here";
    }
    const std::string bytes = "Clavorium device " + std::string(id.utf8_str());
    unsigned char digest[4];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size(), nullptr, 0);
    // Four bytes give eight hex digits, and sodium_bin2hex needs one more place for the closing
    // NUL.
    char hex[9];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    EXPECT_EQ(Moments::ThisDevice(), hex);
}

wxString Device(int i)
{
    return wxString::Format("d%02d", i);
}

TEST(SiteVersion, HoldsAtMost32DevicesTheOldestFoldedIntoOne)
{
    SiteVersion version;
    for (int i = 0; i < 100; ++i) {
        version.Stamp(Device(i), Moments::FromMilliseconds(kNow + i));
    }
    // A hundred devices were stamped, one millisecond apart, so most of them have to be folded to
    // stay within the limit.
    EXPECT_LE(version.Size(), SiteVersion::MaxDevices);
    SiteVersion parsed;
    ASSERT_TRUE(SiteVersion::Parse(version.Text(), parsed));
    EXPECT_EQ(parsed, version);
    EXPECT_EQ(version.Moment(), Moments::FromMilliseconds(kNow + 99));
    // The latest devices are kept apart; what was folded is still seen.
    SiteVersion latest;
    latest.Stamp(Device(99), Moments::FromMilliseconds(kNow + 99));
    EXPECT_TRUE(version.HasSeen(latest));
    SiteVersion early;
    // Device 3 is among the oldest and has been folded. Joining its stamp with the full version
    // has to give that version back unchanged, or a merge would take an old stamp for news.
    early.Stamp(Device(3), Moments::FromMilliseconds(kNow + 3));
    SiteVersion joined = early;
    joined.Join(version);
    EXPECT_EQ(joined, version);
}

TEST(SiteVersion, BoundedJoinsAgreeInAnyOrder)
{
    SiteVersion a, b, c;
    // The devices overlap: a has 0 to 29, b has 10 to 39 and c has 20 to 49, fifty in all. Device
    // 20 gets kNow plus 60 in a, 31 in b and 2 in c. No two stamps share a moment, so ties are not
    // covered here.
    for (int i = 0; i < 30; ++i) {
        a.Stamp(Device(i), Moments::FromMilliseconds(kNow + 3 * i));
        b.Stamp(Device(i + 10), Moments::FromMilliseconds(kNow + 3 * i + 1));
        c.Stamp(Device(i + 20), Moments::FromMilliseconds(kNow + 3 * i + 2));
    }
    SiteVersion left = a;
    left.Join(b);
    left.Join(c);
    // Joining a with b, or b with c, already gives forty devices, more than the limit. Folding
    // thus happens at different steps on the two sides, and the texts still have to be equal.
    SiteVersion right = b;
    right.Join(c);
    SiteVersion first = a;
    first.Join(right);
    EXPECT_EQ(left.Text(), first.Text());
    EXPECT_LE(left.Size(), SiteVersion::MaxDevices);
}

// One moment goes into the parameters, the deletion and the login id, so a single argument plants
// it in every place but the site's version. LoginIdMoments runs parallel to LoginIds.
DataFileSnapshot Copy(const wxString& version, const wxString& deletionMoment)
{
    DataFileSnapshot s;
    s.Parameters.Changed = deletionMoment;
    s.Sites = {{"Bank", "", "me", "pw", "2026-12-01T10:00:00", "EmptyData", 0, version}};
    s.SiteDeletions = {{"shop", deletionMoment, 0, "", ""}};
    s.LoginIds = {"me"};
    s.LoginIdMoments = {deletionMoment};
    return s;
}

TEST(Admit, MomentsFromAClockADayAheadAreThisClocksAndItsDeviceIsNamed)
{
    DataFileSnapshot ours;
    // Shop has to be held here: otherwise the deletion of "shop" would be left out and there would
    // be no moment to look at.
    ours.Sites = {{"Shop", "", "", "", "", "EmptyData", 0, "a=2026-12-01T08:00:00.000Z"}};
    const wxString ahead = Moments::FromMilliseconds(kNow + 3 * kDay);
    DataFileSnapshot theirs = Copy("b=" + ahead + " c=2026-12-01T08:00:00.000Z", ahead);
    // Admit changes theirs in place. Only the stamp of b is moved to now; c, an hour in the past,
    // keeps its own and is not named.
    const Admission admitted = Admit(ours, theirs, kNow);
    const wxString now = Moments::FromMilliseconds(kNow);
    EXPECT_EQ(theirs.Sites[0].Version, "b=" + now + " c=2026-12-01T08:00:00.000Z");
    ASSERT_EQ(theirs.SiteDeletions.size(), 1u);
    EXPECT_EQ(theirs.SiteDeletions[0].Moment, now);
    EXPECT_EQ(theirs.Parameters.Changed, now);
    EXPECT_EQ(theirs.LoginIdMoments[0], now);
    EXPECT_EQ(admitted.WrongClocks, (std::vector<wxString>{"b"}));
}

TEST(Admit, AMomentWithinADayIsLeftAsItIs)
{
    DataFileSnapshot ours;
    const wxString ahead = Moments::FromMilliseconds(kNow + kDay / 2);
    DataFileSnapshot theirs = Copy("b=" + ahead, ahead);
    const Admission admitted = Admit(ours, theirs, kNow);
    EXPECT_EQ(theirs.Sites[0].Version, "b=" + ahead);
    EXPECT_TRUE(admitted.WrongClocks.empty());
}

TEST(Admit, DeletionsOfSitesThisCopyNeverHeldAreLeftOut)
{
    // The bank and mail deletions match nothing here and go. Shop stays because the site is held,
    // though the deletion spells it in lower case, and forum because this copy has a deletion of
    // it too.
    DataFileSnapshot ours;
    ours.Sites = {{"Shop", "", "", "", "", "EmptyData", 0, "a=2026-12-01T08:00:00.000Z"}};
    ours.SiteDeletions = {{"forum", "2026-11-30T08:00:00.000Z", 0, "", ""}};
    DataFileSnapshot theirs;
    for (const char* name : {"bank", "forum", "mail", "shop"}) {
        theirs.SiteDeletions.push_back({name, "2026-12-01T08:30:00.000Z", 0, "", ""});
    }
    theirs.LoginIdDeletions = {{"me", "2026-12-01T08:30:00.000Z", 0, ""},
                               {"you", "2026-12-01T08:30:00.000Z", 0, ""}};
    ours.LoginIds = {"you"};
    Admit(ours, theirs, kNow);
    ASSERT_EQ(theirs.SiteDeletions.size(), 2u);
    EXPECT_EQ(theirs.SiteDeletions[0].Name, "forum");
    EXPECT_EQ(theirs.SiteDeletions[1].Name, "shop");
    ASSERT_EQ(theirs.LoginIdDeletions.size(), 1u);
    EXPECT_EQ(theirs.LoginIdDeletions[0].Name, "you");
}

TEST(Admit, TheRemovalOfASiteRenamedHereIsKept)
{
    DataFileSnapshot ours;
    ours.Sites = {{"My bank", "", "", "", "", "EmptyData", 0, "a=2026-12-01T08:00:00.000Z"}};
    // The names "My bank" and "bank" do not match, so only the shared Id ties the deletion to this
    // site.
    ours.Sites[0].Id = "a1";
    DataFileSnapshot theirs;
    Deletion removed{"bank", "2026-12-01T08:30:00.000Z", 0, "", ""};
    removed.Id = "a1";
    theirs.SiteDeletions = {removed};
    Admit(ours, theirs, kNow);
    EXPECT_EQ(theirs.SiteDeletions.size(), 1u);
}

TEST(Admit, TheSitesACopyBringsKeepTheirDeletionsOfOtherCopies)
{
    // A copy brings a site, and a third copy's deletion of it comes with a
    // later merge: the deletion is then of a site this copy took.
    DataFileSnapshot ours;
    // This copy is empty, so the deletion can be kept only because the site is among those theirs
    // brings.
    DataFileSnapshot theirs;
    theirs.Sites = {{"Bank", "", "", "", "", "EmptyData", 0, "b=2026-12-01T08:00:00.000Z"}};
    theirs.SiteDeletions = {{"bank", "2026-12-01T07:00:00.000Z", 0, "", ""}};
    Admit(ours, theirs, kNow);
    EXPECT_EQ(theirs.SiteDeletions.size(), 1u);
}

}  // namespace
