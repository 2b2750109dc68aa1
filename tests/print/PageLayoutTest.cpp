/*
 * Checks the arithmetic that fits a site list on paper, without a printer or a window. The steps
 * build on each other: the paper and its margins give a logical page, its width is shared among
 * the columns, its height and the font heights give the rows per page, and these give the number
 * of pages and the rows of each. Most checks are tables of cases with the results worked out
 * beforehand, followed by the texts of the page label and the date line.
 */
#include "PageLayout.h"

#include <wx/intl.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct PageCase {
    const char* Name;
    int WidthMm;
    int HeightMm;
    bool Landscape;
    PageMargins Margins;
    int Width;
    int Height;
};

// A logical page has three units per millimetre left between the margins. A4 with the default
// margins gives (210 - 40) * 3 = 510 and (297 - 40) * 3 = 771. The flag decides the orientation,
// not the order of the two sides. The first two margins come off the width and the last two off
// the height, also in landscape: (297 - 30) * 3 = 801. If either side has no room left, both
// results are 0.
const PageCase kPages[] = {
    {"A4Portrait", 210, 297, false, {}, 510, 771},
    {"A4Landscape", 210, 297, true, {}, 771, 510},
    {"A4GivenLandscapeWise", 297, 210, false, {}, 510, 771},
    {"LetterPortrait", 216, 279, false, {}, 528, 717},
    {"LetterLandscape", 216, 279, true, {}, 717, 528},
    {"A4UnevenMarginsPortrait", 210, 297, false, {10, 20, 15, 25}, 540, 771},
    {"A4UnevenMarginsLandscape", 210, 297, true, {10, 20, 15, 25}, 801, 510},
    {"NoPrintableWidth", 40, 60, false, {}, 0, 0},
    {"MarginsWiderThanPaper", 30, 100, false, {}, 0, 0},
};

class LogicalPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(LogicalPages, HaveThePrintableAreasProportions)
{
    const PageCase& c = GetParam();
    const LogicalPage page = LogicalPageSize(c.WidthMm, c.HeightMm, c.Landscape, c.Margins);
    EXPECT_EQ(page.Width, c.Width);
    EXPECT_EQ(page.Height, c.Height);
    EXPECT_EQ(page.Empty(), c.Width == 0);
}

INSTANTIATE_TEST_SUITE_P(Papers, LogicalPages, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.Name); });

struct CountCase {
    const char* Name;
    int Rows;
    int RowsPerPage;
    int Pages;
};

// Three more lines are counted after the last row, and the sum is rounded up to whole pages. 47 +
// 3 fills one page of 50, 48 + 3 needs a second, and three rows at one per page need six pages.
const CountCase kCounts[] = {
    {"NoSites", 0, 50, 1},
    {"FortySeven", 47, 50, 1},
    {"FortyEight", 48, 50, 2},
    {"Fifty", 50, 50, 2},
    {"OneHundred", 100, 50, 3},
    {"OneRowPerPage", 3, 1, 6},
    {"NoSitesOneRowPerPage", 0, 1, 3},
};

class PageCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(PageCounts, LeaveRoomAfterTheLastRow)
{
    EXPECT_EQ(PageCount(GetParam().Rows, GetParam().RowsPerPage), GetParam().Pages);
}

INSTANTIATE_TEST_SUITE_P(Rows, PageCounts, ::testing::ValuesIn(kCounts),
                         [](const auto& info) { return std::string(info.param.Name); });

struct RangeCase {
    const char* Name;
    int Page;
    int RowsPerPage;
    int Rows;
    int First;
    int End;
};

// First counts from 0 and End is the row after the last one. Both stop at the number of rows, so
// page 2 of 48 rows is the empty range 48 to 48. That is the page PageCount adds for the lines
// after the rows.
const RangeCase kRanges[] = {
    {"FirstPage", 1, 50, 120, 0, 50},
    {"MiddlePage", 2, 50, 120, 50, 100},
    {"LastPageStopsAtTheEnd", 3, 50, 120, 100, 120},
    {"PageAfterTheRowsIsEmpty", 2, 50, 48, 48, 48},
    {"EmptyTable", 1, 50, 0, 0, 0},
};

class PageRows : public ::testing::TestWithParam<RangeCase> {};

TEST_P(PageRows, AreTheSameWhateverWasPrintedBefore)
{
    const RangeCase& c = GetParam();
    const RowRange range = RowsOfPage(c.Page, c.RowsPerPage, c.Rows);
    EXPECT_EQ(range.First, c.First);
    EXPECT_EQ(range.End, c.End);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageRows, ::testing::ValuesIn(kRanges),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PageLayout, ColumnsShareTheWidthAsTheTableDoes)
{
    const std::vector<int> widths = PrintedColumnWidths(510, TableColumnWidths());
    // The columns keep the same proportions on either page, rounded down: 771 * 150 / 510 gives
    // 226. The wider page therefore leaves 2 units over. The first column starts at 2, and each
    // following start adds the width before it.
    EXPECT_EQ(widths, (std::vector<int>{90, 150, 120, 150}));
    EXPECT_EQ(ColumnStarts(widths), (std::vector<int>{2, 92, 242, 362}));
    EXPECT_EQ(PrintedColumnWidths(771, TableColumnWidths()),
              (std::vector<int>{136, 226, 181, 226}));
}

TEST(PageLayout, RowsFollowTheMeasuredFonts)
{
    const RowLayout rows = LayOutRows(771, 13, 8);
    // A line is one unit higher than the body font. The titles take 26, the headings 9 and the gap
    // 5, so 731 units remain for 81 rows.
    EXPECT_EQ(rows.LineHeight, 9);
    EXPECT_EQ(rows.RowsPerPage, (771 - 26 - 9 - 5) / 9);
    EXPECT_TRUE(rows.Fits());
    // Two title lines, the headings, the gap and one row need 2*13 + 9 + 5 + 9.
    EXPECT_EQ(LayOutRows(49, 13, 8).RowsPerPage, 1);
    // One unit less leaves 8 for a row of 9, so no row fits.
    EXPECT_FALSE(LayOutRows(48, 13, 8).Fits());
    EXPECT_FALSE(LayOutRows(0, 13, 8).Fits());
}

TEST(PageLayout, PageLabelIsNotTranslated)
{
    EXPECT_EQ(PageLabel(2, 5), "Page 2/5");
}

struct DateCase {
    const char* Name;
    int Language;
    const char* Expected;
};

// The language changes only the order of day and month. The words stay English here, and both
// kinds of French put the day first.
const DateCase kDates[] = {
    {"English", wxLANGUAGE_ENGLISH_US, "Printed on March 05 2024 14:07"},
    {"German", wxLANGUAGE_GERMAN, "Printed on March 05 2024 14:07"},
    {"French", wxLANGUAGE_FRENCH, "Printed on 05 March 2024 14:07"},
    {"FrenchCanadian", wxLANGUAGE_FRENCH_CANADIAN, "Printed on 05 March 2024 14:07"},
};

class DateLines : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateLines, PutTheDayWhereTheLanguageWantsIt)
{
    // The seconds are set to show that the line leaves them out.
    const wxDateTime when(5, wxDateTime::Mar, 2024, 14, 7, 9);
    EXPECT_EQ(DateLine(when, GetParam().Language), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Languages, DateLines, ::testing::ValuesIn(kDates),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
