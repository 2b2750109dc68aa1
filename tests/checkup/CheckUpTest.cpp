/*
 * Tests the strength estimate for single passwords and the check-up that runs over a list of
 * sites. Each check-up test builds SiteRecords through Site, turns them into CheckedSites with
 * SitesToCheck and hands these to CheckPasswords; the report's findings are then compared as a
 * list or narrowed to one kind with Of. Where age matters, options.Now is set to the constant
 * kNow, so the results do not shift with the calendar. The tests share no changing state and need
 * no order among themselves.
 */
#include "CheckUp.h"
#include "Moments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Name becomes part of the test's name, so it must be unique in the table and hold just letters,
// digits or underscores.
struct StrengthCase {
    const char* Name;
    const char* Password;
    Strength Expected;
};

class PasswordStrength : public ::testing::TestWithParam<StrengthCase> {};

TEST_P(PasswordStrength, FallsInItsClass)
{
    const StrengthCase& c = GetParam();
    const Strength strength = EstimateStrength(wxString::FromUTF8(c.Password));
    EXPECT_EQ(strength, c.Expected) << StrengthWords(strength);
    // The weak classes end at SomewhatGuessable, which relies on the enum running from easiest to
    // hardest to guess: Blue42Cat still counts as weak, Tr0ub4dour&3 does not.
    EXPECT_EQ(IsWeak(strength), c.Expected <= Strength::SomewhatGuessable);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PasswordStrength,
    ::testing::Values(
        StrengthCase{"CommonWord", "password", Strength::TooGuessable},
        StrengthCase{"KeyboardRow", "qwerty", Strength::TooGuessable},
        StrengthCase{"Digits", "123456", Strength::TooGuessable},
        StrengthCase{"SequenceAndDigits", "abc123xyz", Strength::VeryGuessable},
        StrengthCase{"SeasonAndYear", "Summer2019!", Strength::VeryGuessable},
        StrengthCase{"ShortMix", "Blue42Cat", Strength::SomewhatGuessable},
        StrengthCase{"LeetWord", "Tr0ub4dour&3", Strength::SafelyUnguessable},
        StrengthCase{"FourWords", "correcthorsebatterystaple", Strength::VeryUnguessable},
        StrengthCase{"Generated", "kT9#vQ2!mZ", Strength::VeryUnguessable},
        StrengthCase{"GeneratedLong", "aB3dE5gH7jK9mN1pQ3sT", Strength::VeryUnguessable}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(PasswordStrength, TheSiteOwnWordsMakeAPasswordWeaker)
{
    // The comparison is strict: the extra word has to lower the result by at least one class.
    EXPECT_LT(EstimateStrength("Zorglubia2024", {"Zorglubia"}), EstimateStrength("Zorglubia2024"));
}

SiteRecord Site(const char* name, const char* password, const char* url = "https://x.example",
                const char* stamp = "2026-06-01T10:00:00")
{
    // The values fill SiteRecord by position; Version and Stamps, which some tests set afterwards,
    // start out at their defaults. With the default URL and stamp a site is neither unencrypted
    // nor old at kNow, so its password alone decides its findings.
    return {name, url, "ann", password, stamp, "EmptyData", 0};
}

const wxString kNow = "2026-12-15T12:00:00";

// Keeps the report's order, so tests can rely on the positions in the result.
std::vector<Finding> Of(const CheckUpReport& report, FindingKind kind)
{
    std::vector<Finding> found;
    std::copy_if(report.Findings.begin(), report.Findings.end(), std::back_inserter(found),
                 [kind](const Finding& f) { return f.Kind == kind; });
    return found;
}

TEST(CheckUp, GroupsTheSitesSharingAPassword)
{
    // Shop, Forum and News share one password, bank and Alpha another, which makes 3 + 2 findings.
    // Sorting ignores case, or bank would follow Shop.
    const std::vector<SiteRecord> sites = {
        Site("Shop", "kT9#vQ2!mZ"),     Site("bank", "q7Wm4Lp2Xz9Rt"),
        Site("Forum", "kT9#vQ2!mZ"),    Site("Mail", "aB3dE5gH7jK9mN1pQ3sT"),
        Site("Alpha", "q7Wm4Lp2Xz9Rt"), Site("News", "kT9#vQ2!mZ"),
        Site("Games", "KT9#vQ2!mZ"),  // one letter's case apart: another password
    };
    CheckUpOptions options;
    options.Now = kNow;
    const CheckUpReport report = CheckPasswords(SitesToCheck(sites), options);
    const auto reused = Of(report, FindingKind::Reused);
    ASSERT_EQ(reused.size(), 5u);
    // Group 1 is the one whose first site comes first by name.
    EXPECT_EQ(reused[0].Site, "Alpha");
    EXPECT_EQ(reused[0].Group, 1);
    EXPECT_EQ(reused[0].SharedWith, std::vector<wxString>{"bank"});
    EXPECT_EQ(reused[1].Site, "bank");
    EXPECT_EQ(reused[1].Group, 1);
    EXPECT_EQ(reused[2].Site, "Forum");
    EXPECT_EQ(reused[2].Group, 2);
    EXPECT_EQ(reused[2].SharedWith, (std::vector<wxString>{"News", "Shop"}));
    EXPECT_EQ(reused[3].Site, "News");
    EXPECT_EQ(reused[4].Site, "Shop");
    // No other kind may appear: the passwords are strong, the addresses encrypted and the stamps
    // recent.
    EXPECT_EQ(report.Findings.size(), 5u);
}

TEST(CheckUp, ListsEachKindMostSeriousFirstAndNeverAPassword)
{
    // With kNow at 2026-12-15, Old lies 366 days back and Recent 364, either side of a one-year
    // limit. The two empty passwords must not count as reused or weak, and the upper-case HTTP
    // must still be recognised.
    const std::vector<SiteRecord> sites = {
        Site("Old", "q7Wm4Lp2Xz9Rt", "https://old.example", "2025-12-14T12:00:00"),
        Site("Recent", "aB3dE5gH7jK9mN1pQ3sT", "https://r.example", "2025-12-16T12:00:00"),
        Site("Ancient", "Tr0ub4dour&3xyz", "", "1000-01-01 00:00:00"),
        Site("Plain", "kT9#vQ2!mZ", "HTTP://plain.example"),
        Site("Nothing", ""),
        Site("Weak", "qwerty"),
        Site("AlsoEmpty", ""),
    };
    CheckUpOptions options;
    options.Now = kNow;
    const CheckUpReport report = CheckPasswords(SitesToCheck(sites), options);
    std::vector<std::pair<FindingKind, wxString>> seen;
    for (const Finding& f : report.Findings) {
        seen.emplace_back(f.Kind, f.Site);
        for (const SiteRecord& site : sites) {
            // An empty text is found in every string, so the sites without a password are left
            // out.
            if (!site.UserPassword.empty()) {
                EXPECT_EQ(FindingDetail(f).Find(site.UserPassword), wxNOT_FOUND);
            }
        }
    }
    const std::vector<std::pair<FindingKind, wxString>> expected = {
        {FindingKind::Weak, "Weak"},     {FindingKind::Empty, "AlsoEmpty"},
        {FindingKind::Empty, "Nothing"}, {FindingKind::Unencrypted, "Plain"},
        {FindingKind::Old, "Ancient"},   {FindingKind::Old, "Old"}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(Of(report, FindingKind::Weak)[0].Estimate, Strength::TooGuessable);
    EXPECT_EQ(Of(report, FindingKind::Old)[1].Since, "2025-12-14T12:00:00");
}

TEST(CheckUp, TakesTheChangeMomentBeforeTheTimeStamp)
{
    std::vector<SiteRecord> sites = {
        Site("Shop", "q7Wm4Lp2Xz9Rt", "https://s.example", "2026-12-01T00:00:00"),
        Site("Bank", "kT9#vQ2!mZ", "https://b.example", "2020-01-01T00:00:00")};
    sites[0].Version = "0a0a0a0a=2024-01-01T00:00:00.000Z";  // old password, recent use
    sites[1].Version = "0a0a0a0a=2026-11-01T00:00:00.000Z";  // new password, old stamp
    const std::vector<CheckedSite> checked = SitesToCheck(sites);
    CheckUpOptions options;
    options.Now = kNow;
    const auto old = Of(CheckPasswords(checked, options), FindingKind::Old);
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].Site, "Shop");
    EXPECT_EQ(old[0].Since, "2024-01-01T00:00:00");
}

TEST(CheckUp, DatesAPasswordByItsOwnMoment)
{
    std::vector<SiteRecord> sites = {
        Site("Shop", "q7Wm4Lp2Xz9Rt", "https://s.example", "2026-12-01T00:00:00")};
    // Its address changed lately; its password long ago.
    sites[0].Version = "0a0a0a0a=2026-11-01T00:00:00.000Z";
    sites[0].Stamps.fill({"2026-11-01T00:00:00.000Z", "0a0a0a0a"});
    // Must follow the fill, which would otherwise overwrite it.
    sites[0].StampOf(SiteField::Password) = {"2024-01-01T00:00:00.000Z", "0a0a0a0a"};
    CheckUpOptions options;
    options.Now = kNow;
    const auto old = Of(CheckPasswords(SitesToCheck(sites), options), FindingKind::Old);
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].Since, Moments::ToTimeStamp("2024-01-01T00:00:00.000Z"));
}

TEST(CheckUp, StopsWhenTheProgressSaysSo)
{
    std::vector<SiteRecord> sites;
    for (int i = 0; i < 1000; ++i) {
        sites.push_back(Site(std::to_string(i).c_str(), "password"));
    }
    std::size_t calls = 0;
    CheckUpOptions options;
    // Were it asked for each site, the answer would stay true for about 300 calls; four calls in
    // all show that it is asked in larger steps and not again after the first false.
    options.Progress = [&calls](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, 1000u);
        ++calls;
        return done < 300;
    };
    const CheckUpReport report = CheckPasswords(SitesToCheck(sites), options);
    EXPECT_TRUE(report.Cancelled);
    EXPECT_EQ(calls, 4u);
}

}  // namespace
