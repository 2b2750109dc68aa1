/*
 * Feeds names with their use counts to BuildSiteList and checks the lines it returns, then checks
 * the window title and the shortening of long lines. A list that fits the visible lines is plain;
 * a longer one starts with its most used sites, a separator and then all names again. The same
 * content must come from sorted rows, from site records and from an outline of names and counts,
 * so the parameterized test builds all three from one set of sites and compares them field by
 * field.
 */
#include "SiteListModel.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::vector<std::pair<wxString, long>> Rows(
    std::initializer_list<std::pair<const char*, long>> rows)
{
    std::vector<std::pair<wxString, long>> result;
    for (const auto& [name, count] : rows) {
        result.emplace_back(name, count);
    }
    return result;
}

TEST(SiteListModel, AShortListHasNoSection)
{
    // Three names fit ten visible lines, so counts of 50 and 20 make no section. The order is by
    // character code, which puts "C" before "a".
    const auto list = BuildSiteList(Rows({{"b", 50}, {"a", 20}, {"C", 0}}), 10);
    EXPECT_EQ(list.Lines, (std::vector<wxString>{"C", "a", "b"}));
    EXPECT_EQ(list.TopSiteCount, 0);
    EXPECT_FALSE(list.ShowLetters);
}

TEST(SiteListModel, ALongListPutsSitesUsedMoreThanTenTimesOnTop)
{
    // The empty name and "LAST_RECORD" drop out in spite of the highest counts, and the three
    // names left exceed the one visible line. Ten uses are not enough for the top, eleven are. The
    // top is in name order, although "z" was given first.
    const auto list =
        BuildSiteList(Rows({{"z", 11}, {"m", 11}, {"a", 10}, {"", 99}, {"LAST_RECORD", 98}}), 1);
    EXPECT_EQ(list.Lines, (std::vector<wxString>{"m", "z", SiteListSeparator, "a", "m", "z"}));
    EXPECT_EQ(list.TopSiteCount, 2);
    EXPECT_TRUE(list.ShowLetters);
}

TEST(SiteListModel, TheSectionHoldsTheTwelveMostUsed)
{
    std::vector<std::pair<wxString, long>> rows;
    for (int i = 0; i < 15; ++i) {
        // The counts run from 100 down to 86, all above ten, so the bound of twelve alone decides
        // and s11 is the last one in.
        rows.emplace_back(wxString::Format("s%02d", i), 100 - i);  // descending, as queried
    }
    const auto list = BuildSiteList(rows, 5);
    ASSERT_EQ(list.TopSites.size(), 12u);
    EXPECT_EQ(list.TopSites.back(), "s11");
    EXPECT_EQ(list.Lines.size(), 12u + 1 + 15);
}

struct RecordsCase {
    const char* Name;
    int VisibleLines;
    bool InNameOrder;
};

void PrintTo(const RecordsCase& c, std::ostream* out)
{
    *out << c.Name;
}

class SiteListFromRecords : public ::testing::TestWithParam<RecordsCase> {};

// A load builds the list from the file's records, without the rows the
// database would give; the list must be the same.
TEST_P(SiteListFromRecords, IsTheListOfTheDatabaseRows)
{
    std::vector<SiteRecord> sites;
    // Four of the named sites have 30 uses and five have 29, not counting the marker at index 7.
    // The twelfth place therefore falls among the five sites with 28, with or without the marker,
    // and the names must decide.
    for (int i = 0; i < 20; ++i) {
        SiteRecord site;
        site.WebSite = wxString::Format("site %02d", i);
        // The twelfth place falls among sites used as often.
        site.AccessCount = i % 5 == 0 ? 10 : 30 - i % 3;
        sites.push_back(site);
    }
    sites[3].WebSite.clear();
    sites[7].WebSite = Markers::EndMarker;
    // "Zebra" sorts before "site", so even the case in name order holds one name out of place.
    sites[9].WebSite = "Zebra";
    if (!GetParam().InNameOrder) {
        std::reverse(sites.begin(), sites.end());
    }
    std::vector<std::pair<wxString, long>> rows;
    for (const auto& site : sites) {
        // The rows leave out the site without a name, while the records and the outline keep it,
        // so BuildSiteList has to drop it there.
        if (!site.WebSite.empty()) {
            rows.emplace_back(site.WebSite, site.AccessCount);
        }
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    const SiteListContent expected = BuildSiteList(rows, GetParam().VisibleLines);
    // From the records, and from the names read ahead of them.
    SiteOutline outline;
    // The two vectors are matched by index, so a site without a name still gets an entry in both.
    for (const auto& site : sites) {
        outline.Names.push_back(site.WebSite);
        outline.AccessCounts.push_back(site.AccessCount);
    }
    for (const SiteListContent& built : {BuildSiteList(sites, GetParam().VisibleLines),
                                         BuildSiteList(outline, GetParam().VisibleLines)}) {
        EXPECT_EQ(built.Lines, expected.Lines);
        EXPECT_EQ(built.SiteNames, expected.SiteNames);
        EXPECT_EQ(built.TopSites, expected.TopSites);
        EXPECT_EQ(built.TopSiteCount, expected.TopSiteCount);
        EXPECT_EQ(built.ShowLetters, expected.ShowLetters);
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, SiteListFromRecords,
                         ::testing::Values(RecordsCase{"ShortInNameOrder", 50, true},
                                           RecordsCase{"LongInNameOrder", 5, true},
                                           RecordsCase{"LongInAnyOrder", 5, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SiteListModel, TitleCountsLines)
{
    EXPECT_EQ(SiteListTitle("1.634", 26), "Clavorium 1.634 (26 Items)");
    EXPECT_EQ(SiteListTitle("1.634", 1), "Clavorium 1.634 (1 Item)");
    // Zero takes the singular, as one does.
    EXPECT_EQ(SiteListTitle("1.634", 0), "Clavorium 1.634 (0 Item)");
}

struct ShownCase {
    const char* Name;
    std::size_t Length;
    std::size_t ShownLength;
    bool Cut;
};

class ShownLines : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownLines, CutOnlyPastTheBoundWithAnEllipsis)
{
    const wxString line(wxUniChar('W'), GetParam().Length);
    const wxString shown = ShownLine(line);
    EXPECT_EQ(shown.length(), GetParam().ShownLength);
    EXPECT_EQ(shown.EndsWith(wxString(wxUniChar(0x2026))), GetParam().Cut);
    // All but the last character must be the beginning of the line. The last one is the ellipsis
    // when the line was cut and a plain W when it was not.
    EXPECT_TRUE(line.StartsWith(shown.Left(shown.length() - 1)));
}

// A line of exactly MaxShownLength stays whole. One character more gives MaxShownLength - 1
// letters and the ellipsis, which counts towards the length.
INSTANTIATE_TEST_SUITE_P(
    Lengths, ShownLines,
    ::testing::Values(ShownCase{"Short", 15, 15, false},
                      ShownCase{"AtTheBound", MaxShownLength, MaxShownLength, false},
                      ShownCase{"OnePast", MaxShownLength + 1, MaxShownLength, true},
                      ShownCase{"FiveThousand", 5000, MaxShownLength, true}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
