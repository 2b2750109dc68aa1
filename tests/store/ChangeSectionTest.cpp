// The change section after the end marker, against a reader written here from
// the README's table alone.
#include "DataFile.h"
#include "PlainText.h"
#include "Moments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

DataFileSnapshot Sample()
{
    // The two sites differ on purpose: Bank carries a change history, while Shop has an empty one
    // and so must be dated from its time stamp when read back. The second login id likewise has an
    // empty moment, which still takes its place in the list.
    DataFileSnapshot s;
    // The twelfth value is the moment the parameters changed. It belongs to the change section and
    // not to the header, which ends with the eleventh.
    s.Parameters = {"FV1.11",      "1.634", "pw",  "120", "15", "3",
                    "OuiAfficher", "11",    "NON", "10",  "12", "2026-12-01T09:00:00.000Z"};
    s.LoginIds = {"me", "you"};
    s.LoginIdMoments = {"2026-11-01T08:00:00.000Z", ""};
    s.Sites = {{"Bank", "https://bank.example", "me", "s3cret", "2026-01-02T03:04:05", "EmptyData",
                7, "-=2026-01-02T02:04:05.000Z a1b2c3d4=2026-12-01T09:00:00.001Z"},
               {"Shop", "", "you", "x", "2026-01-01T00:00:00", "notes", 0, ""}};
    s.SiteDeletions = {{wxString::FromUTF8("\xCE\xBC-shop"), "2026-12-02T10:00:00.000Z", 3,
                        "2026-12-01T10:00:00", "a1b2c3d4=2026-12-02T09:00:00.000Z"}};
    s.LoginIdDeletions = {{"old", "2026-12-03T11:00:00.000Z", 0, ""}};
    return s;
}

// The table, read record by record.
class TableReader {
public:
    // The text is held by reference, so the string passed in must outlive the reader. Reading
    // starts just past the end marker, which is found together with its own prefix: 0011 is the
    // length of LAST_RECORD, so the two take 15 characters.
    explicit TableReader(const std::string& text) : Text(text)
    {
        const std::string end = "0011LAST_RECORD";
        At = Text.find(end);
        EXPECT_NE(At, std::string::npos);
        At += end.size();
    }
    // A record is four decimal digits of length and then that many bytes. For 0008CHANGES1 the
    // length is 8, the content is CHANGES1 and the position moves on by 12; an empty record is
    // 0000 and moves it by 4.
    std::string Next()
    {
        const std::size_t length = std::stoul(Text.substr(At, 4));
        std::string content = Text.substr(At + 4, length);
        At += 4 + length;
        return content;
    }
    // Counts in this section are ordinary records, so two is written 00012. The login id count in
    // the header differs: it is four bare digits with no prefix.
    std::size_t Count() { return std::stoul(Next()); }
    bool AtEnd() const { return At == Text.size(); }

private:
    const std::string& Text;
    std::size_t At = 0;
};

TEST(ChangeSection, IsWrittenAsTheTableSays)
{
    // The reads below must stay in file order, since each one moves the reader on. Counts are
    // asserted, because after a wrong count the later reads would land on the wrong records.
    const DataFileSnapshot s = Sample();
    const std::string text = AsString(BuildRecordText(s));
    TableReader r(text);
    EXPECT_EQ(r.Next(), "CHANGES1");
    EXPECT_EQ(r.Next(), "2026-12-01T09:00:00.000Z");
    ASSERT_EQ(r.Count(), 2u);
    EXPECT_EQ(r.Next(), "2026-11-01T08:00:00.000Z");
    EXPECT_EQ(r.Next(), "");
    ASSERT_EQ(r.Count(), 2u);
    EXPECT_EQ(r.Next(), "-=2026-01-02T02:04:05.000Z a1b2c3d4=2026-12-01T09:00:00.001Z");
    EXPECT_EQ(r.Next(), "");
    ASSERT_EQ(r.Count(), 1u);
    EXPECT_EQ(r.Next(), "\xCE\xBC-shop");  // UTF-8: the fold of a micro sign is Greek
    EXPECT_EQ(r.Next(), "2026-12-02T10:00:00.000Z");
    EXPECT_EQ(r.Next(), "3");
    EXPECT_EQ(r.Next(), "2026-12-01T10:00:00");
    EXPECT_EQ(r.Next(), "a1b2c3d4=2026-12-02T09:00:00.000Z");
    // A deleted login id has just a name and a moment here, where a deleted site has five records.
    // The zero and the empty text in the sample are therefore not written.
    ASSERT_EQ(r.Count(), 1u);
    EXPECT_EQ(r.Next(), "old");
    EXPECT_EQ(r.Next(), "2026-12-03T11:00:00.000Z");
    EXPECT_EQ(r.Next(), "END_CHANGES");
    EXPECT_TRUE(r.AtEnd());
}

// Hands the record text straight to the parser, with no padding and no cipher, so these tests
// concern the records alone.
ParsedDataFile Reparse(const std::string& text)
{
    return ParseDataFileText({AsPlain(text), text.size(), std::string()});
}

TEST(ChangeSection, ReadsBackWhatWasWritten)
{
    const DataFileSnapshot s = Sample();
    const ParsedDataFile file = Reparse(AsString(BuildRecordText(s)));
    ASSERT_EQ(file.Verdict, DataFileVerdict::Ok);
    EXPECT_EQ(file.Changes, ChangesState::Read);
    EXPECT_EQ(file.Header.ParametersChanged, s.Parameters.Changed);
    EXPECT_EQ(file.Header.LoginIdMoments, s.LoginIdMoments);
    ASSERT_EQ(file.Sites.size(), 3u);  // the two sites and the end marker
    EXPECT_EQ(file.Sites[0].Version, s.Sites[0].Version);
    // A site with no history is dated by its stamp, as an earlier release's.
    EXPECT_EQ(file.Sites[1].Version, VersionFromTimeStamp("2026-01-01T00:00:00"));
    EXPECT_EQ(file.SiteDeletions, s.SiteDeletions);
    // The two members that are not written for a login id must come back as zero and empty text
    // for this comparison to hold.
    EXPECT_EQ(file.LoginIdDeletions, s.LoginIdDeletions);
}

TEST(ChangeSection, AFileWithoutOneReadsAsAnEarlierReleaseWroteIt)
{
    std::string text = AsString(BuildRecordText(Sample()));
    // The 11 is the length of LAST_RECORD, so the cut falls right behind the end marker and the
    // whole change section goes.
    text.erase(text.find("LAST_RECORD") + 11);
    const ParsedDataFile file = Reparse(text);
    ASSERT_EQ(file.Verdict, DataFileVerdict::Ok);
    EXPECT_EQ(file.Changes, ChangesState::Absent);
    EXPECT_EQ(file.Sites[0].Version, VersionFromTimeStamp("2026-01-02T03:04:05"));
    EXPECT_TRUE(file.Header.ParametersChanged.empty());
    EXPECT_TRUE(file.SiteDeletions.empty());
}

// One way to spoil a file. Apply takes the complete record text and returns the spoiled one; it is
// a plain function pointer, so the lambdas in the table cannot capture anything.
struct Damage {
    const char* Name;
    std::string (*Apply)(std::string);
};

// Returns the records up to and including the end marker, which is everything except the change
// section.
std::string Section(const std::string& text)
{
    return text.substr(0, text.find("LAST_RECORD") + 11);
}

// Each entry leaves the records up to the end marker as they were. UnknownTag and BadMoment swap
// in text of the same length, so the prefixes stay right and the content alone is wrong. CutShort
// leaves END_CH behind a prefix of 0011, a record that runs past the end.
const Damage kDamages[] = {
    {"CutShort", [](std::string t) { return t.substr(0, t.size() - 5); }},
    {"UnknownTag", [](std::string t) { return t.replace(t.find("CHANGES1"), 8, "CHANGES9"); }},
    {"SiteCountOff",
     [](std::string t) {
         // Two sites in the file, three histories announced.
         const std::string histories = "000120060";
         // The searched text is the count record 00012 followed by 0060, the prefix of Bank's
         // 60-character history. Only the count changes, to 00013.
         return t.replace(t.find(histories), histories.size(), "000130060");
     }},
    {"BadMoment",
     [](std::string t) { return t.replace(t.find("2026-12-01T09:00:00.000Z"), 4, "20x6"); }},
    {"NoEnd", [](std::string t) { return t.substr(0, t.find("0011END_CHANGES")); }},
    {"Garbage", [](std::string t) { return Section(t) + "\x01\x02 not records"; }},
};

class DamagedSection : public testing::TestWithParam<Damage> {};

// A damaged section is dropped whole. In CutShort the histories themselves are intact, yet the
// site must still be dated from its time stamp, as nothing read before the damage may be kept.
TEST_P(DamagedSection, IsIgnoredAndTheFileStillOpens)
{
    const ParsedDataFile file = Reparse(GetParam().Apply(AsString(BuildRecordText(Sample()))));
    ASSERT_EQ(file.Verdict, DataFileVerdict::Ok);
    EXPECT_EQ(file.Changes, ChangesState::Unreadable);
    ASSERT_EQ(file.Sites.size(), 3u);  // the two sites and the end marker
    EXPECT_EQ(file.Sites[0].UserPassword, "s3cret");
    EXPECT_EQ(file.Sites[0].Version, VersionFromTimeStamp("2026-01-02T03:04:05"));
    EXPECT_TRUE(file.SiteDeletions.empty());
    EXPECT_TRUE(file.LoginIdDeletions.empty());
    EXPECT_TRUE(file.Header.LoginIdMoments.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedSection, testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Moments, TextAndMillisecondsAgree)
{
    std::int64_t ms = 0;
    ASSERT_TRUE(Moments::ToMilliseconds("2026-12-01T09:00:00.123Z", ms));
    EXPECT_EQ(ms, 1796115600123);
    EXPECT_EQ(Moments::FromMilliseconds(ms), "2026-12-01T09:00:00.123Z");
    // One millisecond more carries through every field, up to the year.
    EXPECT_EQ(Moments::Next("2026-12-31T23:59:59.999Z"), "2027-01-01T00:00:00.000Z");
    EXPECT_FALSE(Moments::IsMoment("2026-13-01T09:00:00.000Z"));
    EXPECT_FALSE(Moments::IsMoment("2026-12-01 09:00:00.000Z"));
}

TEST(ChangeClock, NeverGoesBackBehindWhatTheDataHolds)
{
    std::int64_t now = 1796115600000;  // 2026-12-01T09:00:00.000Z
    // The clock reads the variable through a reference, so changing it below moves the time
    // without waiting.
    ChangeClock clock([&now] { return now; }, "dev");
    EXPECT_EQ(clock.NextMoment(), "2026-12-01T09:00:00.000Z");
    // The time has not moved since the first call, so the clock steps one millisecond past the
    // moment it gave last and the two stay distinct.
    EXPECT_EQ(clock.NextMoment(), "2026-12-01T09:00:00.001Z");
    // Another computer's change, an hour ahead of this clock.
    clock.Observe("2026-12-01T10:00:00.000Z");
    EXPECT_EQ(clock.NextMoment(), "2026-12-01T10:00:00.001Z");
    // Two hours on it is 11:00, later than the last moment given, so the clock follows the real
    // time again with no added millisecond.
    now += 2 * 3600 * 1000;
    EXPECT_EQ(clock.NextMoment(), "2026-12-01T11:00:00.000Z");
}

}  // namespace
