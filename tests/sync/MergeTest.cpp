/*
 * Checks how a reference list of sites is merged into the working database, and how a run of sites
 * is removed from it. PlanMerge works from names, stamps and the reference lists and yields steps
 * and three lists of names; ApplyMerge then carries that plan out on the database. The table cases
 * give both sides before and the rows expected after. The failure tests install SQLite triggers
 * that refuse one statement, to show that a failed merge is undone whole while RemoveSites keeps
 * the deletions made before the refusal.
 */
#include "Merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Names = std::vector<wxString>;
using Sites = std::vector<SiteRecord>;

// These three share one layout with the largest unit first, so their order as text is their order
// in time.
const wxString Jan = "2026-01-01T10:00:00";
const wxString Feb = "2026-02-01T10:00:00";
const wxString Mar = "2026-03-01T10:00:00";
// The separator differs from the stamps above, but the order is settled earlier: the first
// character, '1' against '2', already puts it before them.
const wxString Early = "1000-01-01 00:00:00";  // sites from the first layouts

// The tag marks the URL, user id, password and data, so an expected row shows which side each
// value came from. Site("Bank", Feb, "ref", 7) reads as the reference's contents with the local
// access count. The count is given apart because a modified site keeps its own.
SiteRecord Site(const wxString& name, const wxString& stamp, const wxString& tag, long count)
{
    return {name, "https://" + tag + ".example", tag + "-id", tag + "-pw", stamp, tag + " data",
            count};
}

// The reference lists as the loader gives them: ascending names.
ReferenceLists Lists(Sites sites)
{
    // The comparison heeds case, so "Bank" comes before "bank" ('B' is 66, 'b' is 98). The
    // case-duplicate tests rely on this to know which of the two is met first. The list was passed
    // by value, so the caller's order is untouched.
    std::stable_sort(sites.begin(), sites.end(), [](const SiteRecord& a, const SiteRecord& b) {
        return a.WebSite.compare(b.WebSite) < 0;
    });
    // Parallel lists: index i must mean the same site in all seven, so each site is pushed to
    // every one of them.
    ReferenceLists r;
    for (const auto& s : sites) {
        r.RefNames.push_back(s.WebSite);
        r.RefTimeStamps.push_back(s.TimeStamp);
        r.RefUrls.push_back(s.SiteUrl);
        r.RefUserIds.push_back(s.UserId);
        r.RefPasswords.push_back(s.UserPassword);
        r.RefAdditionalData.push_back(s.AdditionalData);
        r.RefAccessCounts.push_back(s.AccessCount);
    }
    return r;
}

// Compares position by position, so the same sites in another order count as different. The
// expected rows must therefore stand in the order SitesForSaving gives.
bool SameSites(const Sites& a, const Sites& b)
{
    auto key = [](const SiteRecord& s) {
        // All seven fields take part; the count is turned into text so that one vector can hold
        // them.
        return std::vector<wxString>{s.WebSite,
                                     s.SiteUrl,
                                     s.UserId,
                                     s.UserPassword,
                                     s.TimeStamp,
                                     s.AdditionalData,
                                     wxString::Format("%ld", s.AccessCount)};
    };
    // Checked first, as the loop below indexes b by the length of a.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (key(a[i]) != key(b[i])) {
            return false;
        }
    }
    return true;
}

// One line for each site with its fields between bars, so that a failed comparison shows the rows
// and not only "false".
std::string Describe(const Sites& sites)
{
    std::string text;
    for (const auto& s : sites) {
        text += (s.WebSite + "|" + s.SiteUrl + "|" + s.UserId + "|" + s.UserPassword + "|" +
                 s.TimeStamp + "|" + s.AdditionalData + "|" +
                 wxString::Format("%ld", s.AccessCount) + "\n")
                    .ToStdString();
    }
    return text;
}

// One merge from start to end. Added and Modified use the reference's spelling of a name,
// LocalOnly the local one. A local "MyBank" of January with count 7 against a reference "mybank"
// of February with count 2 gives Modified {"mybank"}, and the row afterwards is still called
// "MyBank" with count 7, but has the February stamp and the reference's other fields.
struct MergeCase {
    std::string Name;
    Sites Local;
    Sites Reference;
    Names Added;
    Names Modified;
    Names LocalOnly;
    Sites After;  // the Sites table afterwards, ascending
};

// GoogleTest finds this by the argument's type; without it, a failure would print the case as raw
// bytes.
void PrintTo(const MergeCase& c, std::ostream* os)
{
    *os << c.Name;
}

class MergeTable : public ::testing::TestWithParam<MergeCase> {
protected:
    // GoogleTest builds a new fixture object for each case, so no case works through another's Db;
    // it has to be open before sites are inserted.
    void SetUp() override { Db.Open(); }
    WorkingDatabase Db;
};

TEST_P(MergeTable, ListsAndAppliesEachSite)
{
    const MergeCase& c = GetParam();
    Db.InsertSites(c.Local);
    Names names;
    Names stamps;
    // Names and stamps are filled in one loop, so index i pairs them as PlanMerge needs. They keep
    // the database's order, which the expected LocalOnly list follows.
    for (const auto& [name, stamp] : Db.SitesForComparison()) {
        names.push_back(name);
        stamps.push_back(stamp);
    }
    const ReferenceLists reference = Lists(c.Reference);

    const MergePlan plan = PlanMerge(names, stamps, reference);
    // The plan is checked before it is applied, so a failure tells wrong planning from wrong
    // applying.
    EXPECT_EQ(plan.AddedSites, c.Added);
    EXPECT_EQ(plan.ModifiedSites, c.Modified);
    EXPECT_EQ(plan.LocalOnlySites, c.LocalOnly);

    const ApplyOutcome outcome = ApplyMerge(Db, reference, plan);
    EXPECT_TRUE(outcome.Applied);
    const Sites after = Db.SitesForSaving();
    EXPECT_TRUE(SameSites(after, c.After)) << "got:\n"
                                           << Describe(after) << "expected:\n"
                                           << Describe(c.After);
}

// The duplicate cases show that a comparison uses the stamp left by earlier steps, not the one in
// the database. With a local "BANK" of January, the reference's "Bank" of March wins; its "bank"
// of February is later than January but earlier than March, so it changes nothing. With no local
// site, "Bank" of February is added with count 3, then "bank" of March modifies that new row,
// which keeps the name "Bank" and count 3 but takes the second one's contents.
INSTANTIATE_TEST_SUITE_P(
    Merge, MergeTable,
    ::testing::Values(MergeCase{"MissingSiteIsAddedWithTheReferenceAccessCount",
                                {Site("Keep", Jan, "keep", 4)},
                                {Site("Keep", Jan, "keep", 4), Site("Shop", Feb, "ref", 9)},
                                {"Shop"},
                                {},
                                {},
                                {Site("Keep", Jan, "keep", 4), Site("Shop", Feb, "ref", 9)}},
                      MergeCase{"LaterReferenceStampModifiesButKeepsTheAccessCount",
                                {Site("Bank", Jan, "local", 7)},
                                {Site("Bank", Feb, "ref", 2)},
                                {},
                                {"Bank"},
                                {},
                                {Site("Bank", Feb, "ref", 7)}},
                      MergeCase{"EqualStampLeavesTheSiteAlone",
                                {Site("Bank", Feb, "local", 7)},
                                {Site("Bank", Feb, "ref", 2)},
                                {},
                                {},
                                {},
                                {Site("Bank", Feb, "local", 7)}},
                      MergeCase{"EarlierReferenceStampLeavesTheSiteAlone",
                                {Site("Bank", Mar, "local", 7)},
                                {Site("Bank", Feb, "ref", 2)},
                                {},
                                {},
                                {},
                                {Site("Bank", Mar, "local", 7)}},
                      MergeCase{"NamesMatchIgnoringCaseAndTheLocalNameStays",
                                {Site("MyBank", Jan, "local", 7)},
                                {Site("mybank", Feb, "ref", 2)},
                                {},
                                {"mybank"},
                                {},
                                {Site("MyBank", Feb, "ref", 7)}},
                      MergeCase{"AccentedNamesMatchIgnoringCaseWhateverTheLocale",
                                {Site(wxString::FromUTF8("\xC3\x89t\xC3\xA9"), Jan, "local", 7)},
                                {Site(wxString::FromUTF8("\xC3\x89T\xC3\x89"), Feb, "ref", 2)},
                                {},
                                {wxString::FromUTF8("\xC3\x89T\xC3\x89")},
                                {},
                                {Site(wxString::FromUTF8("\xC3\x89t\xC3\xA9"), Feb, "ref", 7)}},
                      MergeCase{"StampsOfEarlyLayoutsOrderBeforeRealOnes",
                                {Site("Old", Early, "local", 1), Site("Real", Jan, "local", 1)},
                                {Site("Old", Jan, "ref", 0), Site("Real", Early, "ref", 0)},
                                {},
                                {"Old"},
                                {},
                                {Site("Old", Jan, "ref", 1), Site("Real", Jan, "local", 1)}},
                      MergeCase{"LocalSitesTheReferenceLacksAreLocalOnlyInLocalOrder",
                                {Site("Alpha", Jan, "a", 0), Site("Beta", Jan, "b", 0),
                                 Site("Gamma", Jan, "g", 0)},
                                {Site("BETA", Jan, "b", 0)},
                                {},
                                {},
                                {"Alpha", "Gamma"},
                                {Site("Alpha", Jan, "a", 0), Site("Beta", Jan, "b", 0),
                                 Site("Gamma", Jan, "g", 0)}},
                      MergeCase{"SecondCaseDuplicateComparesWithTheSiteTheFirstAdded",
                                {},
                                {Site("Bank", Feb, "first", 3), Site("bank", Mar, "second", 5)},
                                {"Bank"},
                                {"bank"},
                                {},
                                {Site("Bank", Mar, "second", 3)}},
                      MergeCase{"OlderCaseDuplicateChangesNothing",
                                {},
                                {Site("Bank", Mar, "first", 3), Site("bank", Feb, "second", 5)},
                                {"Bank"},
                                {},
                                {},
                                {Site("Bank", Mar, "first", 3)}},
                      MergeCase{"SecondCaseDuplicateComparesWithTheSiteTheFirstModified",
                                {Site("BANK", Jan, "local", 8)},
                                {Site("Bank", Mar, "first", 3), Site("bank", Feb, "second", 5)},
                                {},
                                {"Bank"},
                                {},
                                {Site("BANK", Mar, "first", 8)}},
                      MergeCase{"IdenticalSetsChangeNothing",
                                {Site("A", Jan, "a", 1), Site("B", Feb, "b", 2)},
                                {Site("A", Jan, "a", 1), Site("B", Feb, "b", 2)},
                                {},
                                {},
                                {},
                                {Site("A", Jan, "a", 1), Site("B", Feb, "b", 2)}}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return info.param.Name; });

// A statement that fails part-way undoes the whole run, inside an enclosing
// transaction or not.
class MergeFailure : public ::testing::TestWithParam<bool> {};

// Runs the same failing merge with and without a transaction of the caller's around it.
TEST_P(MergeFailure, UndoesEveryStepAndNamesTheSite)
{
    const bool enclosed = GetParam();
    WorkingDatabase db;
    db.Open();
    const Sites before = {Site("Bank", Jan, "local", 7), Site("Keep", Jan, "keep", 1)};
    db.InsertSites(before);
    // Only the insertion of "Zoo" is refused. RAISE(ABORT) takes back just the refused statement
    // and leaves an open transaction open, so undoing the steps before it is left to ApplyMerge.
    db.Connection().ExecuteUpdate(
        "CREATE TRIGGER refuse BEFORE INSERT ON Sites WHEN NEW.WebSite = 'Zoo' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // In name order "Zoo" comes last, so one insertion (Add) and one update (Bank) have already
    // been made when it fails, and both kinds of change have to be undone.
    const ReferenceLists reference = Lists(
        {Site("Add", Feb, "ref", 1), Site("Bank", Feb, "ref", 2), Site("Zoo", Feb, "ref", 3)});
    // Written by hand, these must match the sites in before, index by index.
    Names names{"Bank", "Keep"};
    Names stamps{Jan, Jan};
    const MergePlan plan = PlanMerge(names, stamps, reference);
    // Add, Bank and Zoo make three steps; Keep is missing from the reference and gets none. With
    // another count the failure would not come after two finished steps, so the test stops here.
    ASSERT_EQ(plan.Steps.size(), 3u);

    ApplyOutcome outcome;
    if (enclosed) {
        Transaction run(db);
        outcome = ApplyMerge(db, reference, plan);
        // The caller commits even though the merge failed: its transaction must still be usable,
        // and what it commits must hold no trace of Add or of the change to Bank.
        run.Commit();
    } else {
        outcome = ApplyMerge(db, reference, plan);
    }
    EXPECT_FALSE(outcome.Applied);
    EXPECT_EQ(outcome.FailedSite, "Zoo");
    // Bank must be back at its January stamp and local contents, not merely present.
    EXPECT_TRUE(SameSites(db.SitesForSaving(), before)) << Describe(db.SitesForSaving());
}

// Bool() supplies false and true, and the function names the two runs.
INSTANTIATE_TEST_SUITE_P(Merge, MergeFailure, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "InsideATransaction" : "Alone";
                         });

// The report's Delete: sites go in order, and a refused one stops the rest
// while those before it stay removed.
struct RemovalCase {
    std::string Name;
    wxString Refused;  // the site whose deletion fails; none when empty
    // Deletions that succeeded before the refusal; the refused site is not counted.
    std::size_t Removed;
    bool Failed;
    // Shop stands in each list, because the test never asks for its removal.
    Names Left;
};

// Prints the case by its name in failure messages, as for MergeCase.
void PrintTo(const RemovalCase& c, std::ostream* os)
{
    *os << c.Name;
}

class SiteRemoval : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(SiteRemoval, StopsAtTheFirstRefusalAndKeepsWhatWentBefore)
{
    const RemovalCase& c = GetParam();
    WorkingDatabase db;
    db.Open();
    // Four sites, of which three are to be removed; the fourth shows that nothing outside the
    // request goes.
    db.InsertSites({Site("Alpha", Jan, "a", 0), Site("Beta", Jan, "b", 0),
                    Site("Gamma", Jan, "g", 0), Site("Shop", Jan, "s", 0)});
    // A trigger takes no parameters: it refuses the names held in a table.
    db.Connection().ExecuteUpdate("CREATE TEMP TABLE Refused (Name TEXT)");
    // The trigger is TEMP because its table is: in SQLite a trigger of the main database cannot
    // refer to a table in the temp one.
    db.Connection().ExecuteUpdate(
        "CREATE TEMP TRIGGER refuse BEFORE DELETE ON Sites "
        "WHEN OLD.WebSite IN (SELECT Name FROM Refused) "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // With no name to refuse the table stays empty, so the trigger's condition is never true and
    // each deletion passes.
    if (!c.Refused.empty()) {
        wxSQLite3Statement refuse =
            db.Connection().PrepareStatement("INSERT INTO Refused (Name) VALUES (?1)");
        refuse.Bind(1, c.Refused);
        refuse.ExecuteUpdate();
    }
    // With "Beta" refused, Alpha is deleted, Beta fails and Gamma is not tried, although its own
    // deletion would succeed. That gives Removed 1, Failed true, and Beta, Gamma and Shop left.
    const RemovalOutcome outcome = RemoveSites(db, {"Alpha", "Beta", "Gamma"});
    EXPECT_EQ(outcome.Removed, c.Removed);
    EXPECT_EQ(outcome.Failed, c.Failed);
    Names left;
    for (const SiteRecord& site : db.SitesForSaving()) {
        left.push_back(site.WebSite);
    }
    EXPECT_EQ(left, c.Left);
}

// Covers no refusal, a refusal at the first site and one in the middle; the last tells stopping
// apart both from undoing everything and from skipping the refused site.
INSTANTIATE_TEST_SUITE_P(
    Report, SiteRemoval,
    ::testing::Values(
        RemovalCase{"EveryOneGoes", "", 3, false, {"Shop"}},
        RemovalCase{
            "TheFirstRefusedRemovesNone", "Alpha", 0, true, {"Alpha", "Beta", "Gamma", "Shop"}},
        RemovalCase{
            "TheSecondRefusedKeepsTheFirstRemoved", "Beta", 1, true, {"Beta", "Gamma", "Shop"}}),
    [](const ::testing::TestParamInfo<RemovalCase>& info) { return info.param.Name; });

}  // namespace
