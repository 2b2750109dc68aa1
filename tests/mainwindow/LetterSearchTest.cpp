/*
 * Checks the two pure functions behind the letter picker without opening a window: one finds the
 * list line for a letter, the other turns a point in the grid into its letter.
 */
#include "LetterSelector.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

TEST(LetterSearch, FindsTheFirstNameBelowTheFrequentSites)
{
    // Two frequent sites, the separator, then every site by name.
    const std::vector<wxString> lines = {"Zoo",  "map", "----------", "Mail",
                                         "Zoo",  "map", " spaced",    wxString::FromUTF8("Éclair"),
                                         "eBay", ""};
    struct Case {
        char Letter;
        std::optional<int> Line;
    };
    for (const Case& c :
         {Case{'M', 3}, Case{'Z', 4}, Case{'E', 8}, Case{'Q', std::nullopt}, Case{' ', 6}}) {
        EXPECT_EQ(FindLetterLine(lines, 2, c.Letter), c.Line) << c.Letter;
    }

    const std::vector<wxString> noSection = {"map", "Zoo"};
    EXPECT_EQ(FindLetterLine(noSection, 0, 'M'), 0);
    EXPECT_EQ(FindLetterLine(noSection, 5, 'M'), std::nullopt);
    EXPECT_EQ(FindLetterLine(wxArrayString(), 0, 'M'), std::nullopt);
}

TEST(LetterSearch, MapsGridPointsToTheirCells)
{
    struct Case {
        int X;
        int Y;
        char Letter;
    };
    // Column is x / 20 and row y / 20, with nine cells to a row: 70, 30 is cell 1 * 9 + 3 = 12,
    // the M. The 27th cell is the blank. Negative points need their own test because -1 / 20 is 0
    // in C++.
    for (const Case& c : {Case{0, 0, 'A'}, Case{179, 0, 'I'}, Case{0, 20, 'J'}, Case{70, 30, 'M'},
                          Case{140, 59, 'Z'}, Case{179, 59, ' '}, Case{180, 0, 0}, Case{0, 60, 0},
                          Case{-1, 10, 0}, Case{10, -1, 0}}) {
        EXPECT_EQ(LetterAt(c.X, c.Y), c.Letter) << c.X << "," << c.Y;
    }
}

}  // namespace
