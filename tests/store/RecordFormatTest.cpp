/*
 * Checks the splitting of text into records that start with a four-digit decimal length. The rows
 * of one table go through SplitRecord, which must return either a whole record and the place of
 * the next one, or the reason there is none. The reader of the four digits is then tested alone.
 * Several rows hand over a view shorter than its buffer, so that a read past the given end would
 * change the result.
 */
#include "RecordFormat.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct SplitCase {
    const char* Name;
    std::string Text;
    // Where the record starts, counted in bytes from the start of Text. When no record can be
    // split off, Next is expected to equal this place, so a failed split does not advance.
    std::size_t At;
    RecordShape Shape;
    std::string Content;  // for Whole
    std::size_t Next;
    // Only so many bytes of Text are given: what lies beyond must not be read.
    std::size_t Given = std::string::npos;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.Name;
}

// Fills the content of records whose length is too great to write out in the table.
std::string Padded(std::size_t n, char c = 'x')
{
    return std::string(n, c);
}

std::vector<SplitCase> SplitCases()
{
    // Places near the top of the range catch a bounds check that adds before comparing: far - 3
    // plus the four digits wraps round to 0, which would look like a place inside the text.
    const std::size_t far = std::numeric_limits<std::size_t>::max();
    // In "0002ab0001c" the digits give 2, the content is bytes 4 and 5, and the next record starts
    // at 6. Too few bytes for a length is judged before the digits are, so "00a" is CutShort, not
    // NotDigits. The rows with a colon and a slash hold the characters next to 9 and 0 in ASCII.
    return {
        {"Whole", "0003abc", 0, RecordShape::Whole, "abc", 7},
        {"WholeWithMoreAfter", "0002ab0001c", 0, RecordShape::Whole, "ab", 6},
        {"SecondRecord", "0002ab0001c", 6, RecordShape::Whole, "c", 11},
        {"Zero", "0000", 0, RecordShape::Whole, "", 4},
        {"ZeroBeforeMore", "00000003abc", 0, RecordShape::Whole, "", 4},
        {"Largest", "9999" + Padded(9999), 0, RecordShape::Whole, Padded(9999), 10003},
        {"LargestOneShort", "9999" + Padded(9998), 0, RecordShape::PastEnd, "", 0},
        {"LengthOverTheRestByOne", "0004abc", 0, RecordShape::PastEnd, "", 0},
        {"LengthOverTheRestFromThePlace", "0001a0002b", 5, RecordShape::PastEnd, "", 5},
        {"Empty", "", 0, RecordShape::CutShort, "", 0},
        {"ThreeDigits", "000", 0, RecordShape::CutShort, "", 0},
        {"ThreeDigitsLeft", "0001a000", 5, RecordShape::CutShort, "", 5},
        {"AtTheEnd", "0001a", 5, RecordShape::CutShort, "", 5},
        {"PastTheEnd", "0001a", 6, RecordShape::CutShort, "", 6},
        {"FarPastTheEnd", "0001a", far, RecordShape::CutShort, "", far},
        {"FarPastTheEndLessFour", "0001a", far - 3, RecordShape::CutShort, "", far - 3},
        {"Letter", "00a3abc", 0, RecordShape::NotDigits, "", 0},
        {"LeadingSpace", " 003abc", 0, RecordShape::NotDigits, "", 0},
        {"TrailingSpace", "003 abc", 0, RecordShape::NotDigits, "", 0},
        {"Plus", "+003abc", 0, RecordShape::NotDigits, "", 0},
        {"Minus", "-003abc", 0, RecordShape::NotDigits, "", 0},
        {"Nul", std::string("00") + '\0' + "3abc", 0, RecordShape::NotDigits, "", 0},
        {"HighByte", std::string("00") + '\xb2' + "3abc", 0, RecordShape::NotDigits, "", 0},
        {"DigitAfterNine", "00:3abc", 0, RecordShape::NotDigits, "", 0},
        {"DigitBeforeZero", "00/3abc", 0, RecordShape::NotDigits, "", 0},
        {"CutShortBeforeItsDigitsCount", "00a", 0, RecordShape::CutShort, "", 0},
        {"CutShortWithDigitsBeyond", "0001a0003", 5, RecordShape::CutShort, "", 5, 8},
        {"LengthOverWhatIsGiven", "0003abc", 0, RecordShape::PastEnd, "", 0, 6},
        {"LargestOverWhatIsGiven", "9999" + Padded(9999), 0, RecordShape::PastEnd, "", 0, 10002},
    };
}

class LengthPrefix : public ::testing::TestWithParam<SplitCase> {};

TEST_P(LengthPrefix, SplitsOffOneRecordOrSaysWhyNot)
{
    const SplitCase& c = GetParam();
    // With Given left at npos, substr keeps the whole text. With 8 given of "0001a0003", only
    // three digits remain from place 5, though the buffer holds a fourth.
    const RecordAt record = SplitRecord(std::string_view(c.Text).substr(0, c.Given), c.At);
    EXPECT_EQ(record.Shape, c.Shape);
    EXPECT_EQ(std::string(record.Content), c.Content);
    EXPECT_EQ(record.Next, c.Next);
}

INSTANTIATE_TEST_SUITE_P(Cases, LengthPrefix, ::testing::ValuesIn(SplitCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(FourDigits, AreReadOnlyWhenAllFourAreThere)
{
    // Leading zeros do not make the number octal: "0022" is 22.
    EXPECT_EQ(FourDigitsAt("0022", 0), std::optional<std::size_t>(22));
    EXPECT_EQ(FourDigitsAt("x9999", 1), std::optional<std::size_t>(9999));
    EXPECT_EQ(FourDigitsAt("022", 0), std::nullopt);
    // From place 1 only "022" is left, and from place 5 the start is already beyond the four-byte
    // text; both give no value.
    EXPECT_EQ(FourDigitsAt("0022", 1), std::nullopt);
    EXPECT_EQ(FourDigitsAt("0022", 5), std::nullopt);
    EXPECT_EQ(FourDigitsAt("00-2", 0), std::nullopt);
    // The byte after the given ones is a digit, and is not read.
    EXPECT_EQ(FourDigitsAt(std::string_view("00229", 4), 1), std::nullopt);
}

}  // namespace
