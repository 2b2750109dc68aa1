/*
 * Checks CSV reading against a table of small texts, and CSV writing by reading a written line
 * back. Each reading case runs the reader to its end and compares row numbers, fields and
 * problems, then asks whether a quote was left open. A problem does not stop the reading: the
 * record is still returned with its fields and the next one follows.
 */
#include "Csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CsvCase {
    const char* Name;
    std::string Text;
    // Each record as its row number and fields; a problem when one is expected.
    std::vector<std::pair<std::size_t, std::vector<std::string>>> Records;
    std::vector<std::string> Problems = {};
    // Rows count from 1, so 0 stands for a text in which no quote is left open.
    std::size_t UnterminatedRow = 0;
};

// GoogleTest calls this to describe a parameter, so a failure shows the case's name and not its
// raw contents.
void PrintTo(const CsvCase& c, std::ostream* out)
{
    *out << c.Name;
}

class CsvReading : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvReading, GivesTheFieldsOfEachRecord)
{
    const CsvCase& c = GetParam();
    CsvReader reader(c.Text);
    CsvRecord record;
    std::vector<std::pair<std::size_t, std::vector<std::string>>> records;
    std::vector<std::string> problems;
    while (reader.Next(record)) {
        records.emplace_back(record.Row, record.Fields);
        problems.push_back(record.Problem);
    }
    EXPECT_EQ(records, c.Records);
    if (!c.Problems.empty()) {
        EXPECT_EQ(problems, c.Problems);
    } else {
        // A case that lists no problems expects an empty one for each record read.
        EXPECT_EQ(problems, std::vector<std::string>(records.size()));
    }
    // This is asked after the loop because the open quote is met at the end of the text. The
    // record it belongs to is not returned: in UnterminatedQuote only row 1 comes back, and row 2
    // is reported here.
    EXPECT_EQ(reader.Unterminated(), c.UnterminatedRow != 0);
    EXPECT_EQ(reader.UnterminatedRow(), c.UnterminatedRow);
}

// Blank lines count as rows although they are not returned, so in BlankLinesCountedNotReturned b
// is row 4. Line breaks inside quotes do not count: the quoted field spanning three lines is all
// row 1, and next is row 2.
INSTANTIATE_TEST_SUITE_P(
    Rfc4180, CsvReading,
    ::testing::Values(
        CsvCase{"PlainLf", "a,b\nc,d\n", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
        CsvCase{"CrLfWithoutLastLineEnd", "a,b\r\nc,d", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
        CsvCase{"LoneCr", "a\rb\r", {{1, {"a"}}, {2, {"b"}}}},
        CsvCase{"ByteOrderMarkDropped", "\xEF\xBB\xBFname,url\n", {{1, {"name", "url"}}}},
        CsvCase{"QuotedCommaQuoteAndLineBreak",
                "\"a,b\",\"say \"\"hi\"\"\",\"one\r\ntwo\nthree\"\nnext\n",
                {{1, {"a,b", "say \"hi\"", "one\r\ntwo\nthree"}}, {2, {"next"}}}},
        CsvCase{"EmptyFields", ",,\n\"\",x,\n", {{1, {"", "", ""}}, {2, {"", "x", ""}}}},
        CsvCase{"BlankLinesCountedNotReturned", "a\n\n\r\nb\n", {{1, {"a"}}, {4, {"b"}}}},
        CsvCase{"NonAsciiBytesKept",
                "\xC3\xA9t\xC3\xA9,\xE2\x82\xAC\n",
                {{1, {"\xC3\xA9t\xC3\xA9", "\xE2\x82\xAC"}}}},
        CsvCase{"QuoteInsideUnquotedField",
                "ab\"c,d\nok\n",
                {{1, {"ab\"c", "d"}}, {2, {"ok"}}},
                {"a quote appears inside a field that is not quoted", ""}},
        CsvCase{"TextAfterClosingQuote",
                "\"ab\"c,d\nok\n",
                {{1, {"abc", "d"}}, {2, {"ok"}}},
                {"a quoted field is followed by other text", ""}},
        CsvCase{"UnterminatedQuote", "a\n\"open,\nnever closed\n", {{1, {"a"}}}, {""}, 2},
        CsvCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CsvWriting, QuotesOnlyWhatNeedsItAndReadsBack)
{
    const std::vector<wxString> fields = {"plain",    "a,b", "say \"hi\"",
                                          "one\ntwo", "",    wxString::FromUTF8("\xE2\x82\xAC")};
    // An empty field is written as nothing between two commas, without quotes, and the line
    // carries no line end of its own.
    const wxString line = CsvLine(fields);
    EXPECT_EQ(line,
              wxString::FromUTF8("plain,\"a,b\",\"say \"\"hi\"\"\",\"one\ntwo\",,\xE2\x82\xAC"));
    const std::string bytes = line.utf8_str().data();
    CsvReader reader(bytes);
    CsvRecord record;
    ASSERT_TRUE(reader.Next(record));
    std::vector<wxString> back;
    for (const auto& field : record.Fields) {
        back.push_back(wxString::FromUTF8(field));
    }
    EXPECT_EQ(back, fields);
}

}  // namespace
