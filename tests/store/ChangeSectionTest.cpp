// The change section after the end marker, against a reader written here from
// the README's table alone.
#include "DataFile.h"
#include "PlainText.h"
#include "Moments.h"
#include "SiteFields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Covers both ends of what a file can hold: Bank has an identity, stamps and an earlier password,
// while Shop has none of them. One removed site and one removed login id complete it. The tests
// below rely on these exact values and their order.
DataFileSnapshot Sample()
{
    DataFileSnapshot s;
    s.Parameters = {"FV1.11",      "1.634", "pw",  "120", "15", "3",
                    "OuiAfficher", "11",    "NON", "10",  "12", "2026-12-01T09:00:00.000Z"};
    s.LoginIds = {"me", "you"};
    // Runs parallel to LoginIds: "me" has a moment, and "you" has an empty text because none is
    // known.
    s.LoginIdMoments = {"2026-11-01T08:00:00.000Z", ""};
    // The last text is the site's history, device=moment pairs parted by a space. Here the device
    // "-" comes first and a1b2c3d4 made the later change.
    s.Sites = {{"Bank", "https://bank.example", "me", "s3cret", "2026-01-02T03:04:05", "EmptyData",
                7, "-=2026-01-02T02:04:05.000Z a1b2c3d4=2026-12-01T09:00:00.001Z"},
               {"Shop", "", "you", "x", "2026-01-01T00:00:00", "notes", 0, ""}};
    s.SiteDeletions = {{wxString::FromUTF8("\xCE\xBC-shop"), "2026-12-02T10:00:00.000Z", 3,
                        "2026-12-01T10:00:00", "a1b2c3d4=2026-12-02T09:00:00.000Z"}};
    s.LoginIdDeletions = {{"old", "2026-12-03T11:00:00.000Z", 0, ""}};
    // What the fields' section adds.
    s.Parameters.Stamps["FontSize"] = {"2026-12-01T08:00:00.000Z", "a1b2c3d4"};
    s.Parameters.Extra["CloseWithDesktop"] = "0";
    s.Sites[0].Id = "a1b2c3d420261201T090000001Z";
    // All fields get the old stamp first, then the password gets the newer one; the other order
    // would wipe it out.
    s.Sites[0].Stamps.fill({"2026-01-02T02:04:05.000Z", "-"});
    s.Sites[0].StampOf(SiteField::Password) = {"2026-12-01T09:00:00.001Z", "a1b2c3d4"};
    // The earlier password is accented, so its encoding is tested too. With the final true it is
    // written as kind 8.
    s.Sites[0].Earlier = {{SiteField::Password,
                           wxString::FromUTF8("\xC3\xA9t\xC3\xA9"),
                           {"2026-01-02T02:04:05.000Z", "-"},
                           true}};
    s.SiteDeletions[0].Id = "b0b0b0b020261202T090000000Z";
    s.SiteDeletions[0].Seen = "2026-12-02T11:00:00.000Z";
    SiteRecord removed{"Shop",
                       "",
                       "you",
                       "gone",
                       "2026-12-01T10:00:00",
                       "EmptyData",
                       3,
                       "a1b2c3d4=2026-12-02T09:00:00.000Z"};
    // The same identity as the deletion that will hold this record.
    removed.Id = "b0b0b0b020261202T090000000Z";
    removed.Stamps.fill({"2026-12-02T09:00:00.000Z", "a1b2c3d4"});
    s.SiteDeletions[0].Content = {removed};
    s.LoginIdDeletions[0].Seen = "2026-12-03T12:00:00.000Z";
    return s;
}

// The table, read record by record.
class TableReader {
public:
    // Skips the file's main records and starts right behind the end marker. The reader keeps a
    // reference to the text, so the string must outlive it.
    explicit TableReader(const std::string& text) : Text(text)
    {
        const std::string end = "0011LAST_RECORD";
        At = Text.find(end);
        EXPECT_NE(At, std::string::npos);
        At += end.size();
    }
    std::string Next()
    {
        // A record is four decimal digits of length and then that many bytes, such as
        // "0008CHANGES1". The length counts bytes, not characters: the two-byte Greek letter and
        // "-shop" make 7. A length that isn't a number makes stoul throw, which fails the test.
        const std::size_t length = std::stoul(Text.substr(At, 4));
        std::string content = Text.substr(At + 4, length);
        At += 4 + length;
        return content;
    }
    // A count is a record of its own, so two is written "00012": length 1, then the digit 2.
    std::size_t Count() { return std::stoul(Next()); }
    // The bytes of a Windows-1252 record, as UTF-8, for the few characters used here.
    std::string Cp1252()
    {
        std::string utf8;
        for (const unsigned char c : Next()) {
            if (c < 0x80) {
                utf8 += static_cast<char>(c);
            } else {
                // Spreads one byte over two: 0xE9 gives 0xC3 from its top two bits and 0xA9 from
                // the lower six. This holds from 0xA0 up, where Windows-1252 has the same codes as
                // Unicode.
                utf8 += static_cast<char>(0xC0 | (c >> 6));
                utf8 += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return utf8;
    }
    bool AtEnd() const { return At == Text.size(); }

private:
    const std::string& Text;
    std::size_t At = 0;
};

// Records have no names, so reading one too many or too few shifts all that follow. That is why
// the counts are checked with ASSERT before their entries are read.
TEST(ChangeSection, IsWrittenAsTheTableSays)
{
    const DataFileSnapshot s = Sample();
    const std::string text = AsString(BuildRecordText(s));
    TableReader r(text);
    EXPECT_EQ(r.Next(), "CHANGES1");
    EXPECT_EQ(r.Next(), "2026-12-01T09:00:00.000Z");
    ASSERT_EQ(r.Count(), 2u);
    EXPECT_EQ(r.Next(), "2026-11-01T08:00:00.000Z");
    EXPECT_EQ(r.Next(), "");
    ASSERT_EQ(r.Count(), 2u);
    // The site histories carry no site names; they follow the order of the sites, and Shop's is
    // empty.
    EXPECT_EQ(r.Next(), "-=2026-01-02T02:04:05.000Z a1b2c3d4=2026-12-01T09:00:00.001Z");
    EXPECT_EQ(r.Next(), "");
    ASSERT_EQ(r.Count(), 1u);
    EXPECT_EQ(r.Next(), "\xCE\xBC-shop");  // UTF-8: the fold of a micro sign is Greek
    EXPECT_EQ(r.Next(), "2026-12-02T10:00:00.000Z");
    EXPECT_EQ(r.Next(), "3");
    EXPECT_EQ(r.Next(), "2026-12-01T10:00:00");
    EXPECT_EQ(r.Next(), "a1b2c3d4=2026-12-02T09:00:00.000Z");
    ASSERT_EQ(r.Count(), 1u);
    EXPECT_EQ(r.Next(), "old");
    EXPECT_EQ(r.Next(), "2026-12-03T11:00:00.000Z");
    EXPECT_EQ(r.Next(), "END_CHANGES");

    EXPECT_EQ(r.Next(), "CHANGES2");
    // The settings: one with a moment, and the two the header lacks.
    ASSERT_EQ(r.Count(), 3u);
    EXPECT_EQ(r.Next(), "FontSize");
    // The value is left empty for FontSize, which the header already holds; this entry just adds
    // the moment and device.
    EXPECT_EQ(r.Next(), "");
    EXPECT_EQ(r.Next(), "2026-12-01T08:00:00.000Z");
    EXPECT_EQ(r.Next(), "a1b2c3d4");
    EXPECT_EQ(r.Next(), "CloseWithDesktop");
    EXPECT_EQ(r.Next(), "0");
    EXPECT_EQ(r.Next(), "");
    EXPECT_EQ(r.Next(), "");
    EXPECT_EQ(r.Next(), "TypeEndsWithReturn");
    // Sample never sets this one, yet it is written with its default, 0.
    EXPECT_EQ(r.Next(), "0");
    EXPECT_EQ(r.Next(), "");
    EXPECT_EQ(r.Next(), "");
    ASSERT_EQ(r.Count(), 2u);
    // Bank: identity, five fields' moment and device, one earlier password.
    EXPECT_EQ(r.Next(), "a1b2c3d420261201T090000001Z");
    // The password is the fourth of the five fields, and the only one changed by a1b2c3d4. The
    // moments are skipped here; the devices are enough to show the order.
    for (const char* device : {"-", "-", "-", "a1b2c3d4", "-"}) {
        r.Next();
        EXPECT_EQ(r.Next(), device);
    }
    ASSERT_EQ(r.Count(), 1u);
    EXPECT_EQ(r.Next(), "8");  // the password, replaced by a change made apart
    EXPECT_EQ(r.Cp1252(), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(r.Next(), "2026-01-02T02:04:05.000Z");
    EXPECT_EQ(r.Next(), "-");
    // Shop: an identity given from its name; no moments known.
    const std::string shopId = r.Next();
    // The letter n and 16 more characters, where Bank's given identity has 27.
    EXPECT_EQ(shopId.size(), 17u);
    EXPECT_EQ(shopId[0], 'n');
    // Five fields, each with an empty moment and an empty device.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(r.Next(), "");
    }
    EXPECT_EQ(r.Count(), 0u);
    // The removed site, whole.
    ASSERT_EQ(r.Count(), 1u);
    // The first section already gave the removed site's name and moment, so this one adds the
    // identity, the moment it was seen and the content.
    EXPECT_EQ(r.Next(), "b0b0b0b020261202T090000000Z");
    EXPECT_EQ(r.Next(), "2026-12-02T11:00:00.000Z");
    ASSERT_EQ(r.Count(), 1u);
    // The removed record's eight texts come in the order of its members, then its identity. The
    // stamps follow, and last the count of earlier passwords, here none.
    for (const char* value : {"Shop", "", "you", "gone", "2026-12-01T10:00:00", "EmptyData", "3",
                              "a1b2c3d4=2026-12-02T09:00:00.000Z", "b0b0b0b020261202T090000000Z"}) {
        EXPECT_EQ(r.Next(), value);
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r.Next(), "2026-12-02T09:00:00.000Z");
        EXPECT_EQ(r.Next(), "a1b2c3d4");
    }
    EXPECT_EQ(r.Count(), 0u);
    ASSERT_EQ(r.Count(), 1u);
    EXPECT_EQ(r.Next(), "2026-12-03T12:00:00.000Z");
    EXPECT_EQ(r.Next(), "END_CHANGES2");
    // Nothing may follow the closing tag.
    EXPECT_TRUE(r.AtEnd());
}

// Parses a text as if it were a whole data file, so tests can damage it in memory without touching
// a disk.
ParsedDataFile Reparse(const std::string& text)
{
    return ParseDataFileText({AsPlain(text), text.size(), std::string()});
}

TEST(ChangeSection, ReadsBackWhatWasWritten)
{
    const DataFileSnapshot s = Sample();
    const ParsedDataFile file = Reparse(AsString(BuildRecordText(s)));
    ASSERT_EQ(file.Verdict, DataFileVerdict::Ok);
    // The two sections have states of their own: Changes for the first and Fields for the second.
    EXPECT_EQ(file.Changes, ChangesState::Read);
    EXPECT_EQ(file.Header.ParametersChanged, s.Parameters.Changed);
    EXPECT_EQ(file.Header.LoginIdMoments, s.LoginIdMoments);
    ASSERT_EQ(file.Sites.size(), 3u);  // the two sites and the end marker
    EXPECT_EQ(file.Sites[0].Version, s.Sites[0].Version);
    // A site with no history is dated by its stamp, as an earlier release's.
    EXPECT_EQ(file.Sites[1].Version, VersionFromTimeStamp("2026-01-01T00:00:00"));
    EXPECT_EQ(file.SiteDeletions, s.SiteDeletions);
    EXPECT_EQ(file.LoginIdDeletions, s.LoginIdDeletions);
    EXPECT_EQ(file.Fields, ChangesState::Read);
    EXPECT_EQ(file.Sites[0].Id, s.Sites[0].Id);
    EXPECT_EQ(file.Sites[0].Stamps, s.Sites[0].Stamps);
    EXPECT_EQ(file.Sites[0].Earlier, s.Sites[0].Earlier);
    EXPECT_EQ(file.Header.SettingStamps, s.Parameters.Stamps);
    EXPECT_EQ(file.Header.SettingsExtra.at("CloseWithDesktop"), "0");
    ASSERT_EQ(file.SiteDeletions[0].Content.size(), 1u);
    EXPECT_EQ(file.SiteDeletions[0].Content[0].UserPassword, "gone");
    EXPECT_EQ(file.SiteDeletions[0].Content[0].Stamps, s.SiteDeletions[0].Content[0].Stamps);
}

TEST(ChangeSection, AFileOfTheReleaseBeforeIsUpgraded)
{
    // That release wrote the change moments but no fields' section.
    std::string text = AsString(BuildRecordText(Sample()));
    // The cut begins at the tag's length digits; leaving "0008" behind would make a damaged file,
    // not an older one.
    text.erase(text.find("0008CHANGES2"));
    const ParsedDataFile file = Reparse(text);
    ASSERT_EQ(file.Verdict, DataFileVerdict::Ok);
    EXPECT_EQ(file.Changes, ChangesState::Read);
    EXPECT_EQ(file.Fields, ChangesState::Absent);
    // Each field dated by the site's latest change, its identity from its name.
    const ChangeStamp latest{"2026-12-01T09:00:00.001Z", "a1b2c3d4"};
    // Bank's history holds two pairs, and the one from December is later than the one from
    // January, so it dates all five fields.
    for (const auto& stamp : file.Sites[0].Stamps) {
        EXPECT_EQ(stamp, latest);
    }
    // The site is named Bank, so the identity made from a name doesn't depend on letter case. Two
    // files naming a site differently in that respect still agree on it.
    EXPECT_EQ(file.Sites[0].Id, SiteFields::DerivedId("BANK"));
    EXPECT_TRUE(file.Sites[0].Earlier.empty());
    // Written again, it carries the fields' section.
    DataFileSnapshot again;
    again.Parameters.ApplicationPassword = "pw";
    again.Sites = {file.Sites[0]};
    EXPECT_EQ(Reparse(AsString(BuildRecordText(again))).Fields, ChangesState::Read);
}

TEST(ChangeSection, AFileWithoutOneReadsAsAnEarlierReleaseWroteIt)
{
    std::string text = AsString(BuildRecordText(Sample()));
    // 11 is the length of LAST_RECORD, so the marker stays and all behind it goes.
    text.erase(text.find("LAST_RECORD") + 11);
    const ParsedDataFile file = Reparse(text);
    ASSERT_EQ(file.Verdict, DataFileVerdict::Ok);
    EXPECT_EQ(file.Changes, ChangesState::Absent);
    EXPECT_EQ(file.Sites[0].Version, VersionFromTimeStamp("2026-01-02T03:04:05"));
    EXPECT_TRUE(file.Header.ParametersChanged.empty());
    EXPECT_TRUE(file.SiteDeletions.empty());
}

// Apply takes its own copy of the text and returns it damaged. The lambdas capture nothing, which
// lets them convert to this plain function pointer.
struct Damage {
    const char* Name;
    std::string (*Apply)(std::string);
};

// Returns what comes before the change section, with the end marker included, not the section
// itself.
std::string Section(const std::string& text)
{
    return text.substr(0, text.find("LAST_RECORD") + 11);
}

// These strike the first section. The tag and moment damages keep the record's length, so the
// records still split at the right places and the content alone is wrong.
const Damage kDamages[] = {
    {"CutShort", [](std::string t) { return t.substr(0, t.find("0011END_CHANGES") + 5); }},
    {"UnknownTag", [](std::string t) { return t.replace(t.find("CHANGES1"), 8, "CHANGES9"); }},
    {"SiteCountOff",
     [](std::string t) {
         // Two sites in the file, three histories announced.
         const std::string histories = "000120060";
         // The pattern is the count record "00012" followed by "0060", the length of Bank's
         // history. Only the 2 becomes 3, so the count no longer fits the number of sites.
         return t.replace(t.find(histories), histories.size(), "000130060");
     }},
    {"BadMoment",
     [](std::string t) { return t.replace(t.find("2026-12-01T09:00:00.000Z"), 4, "20x6"); }},
    {"NoEnd", [](std::string t) { return t.substr(0, t.find("0011END_CHANGES")); }},
    {"Garbage", [](std::string t) { return Section(t) + "\x01\x02 not records"; }},
};

class DamagedSection : public testing::TestWithParam<Damage> {};

TEST_P(DamagedSection, IsIgnoredAndTheFileStillOpens)
{
    const ParsedDataFile file = Reparse(GetParam().Apply(AsString(BuildRecordText(Sample()))));
    ASSERT_EQ(file.Verdict, DataFileVerdict::Ok);
    // Damage is told apart from a section that isn't there, which reads as Absent.
    EXPECT_EQ(file.Changes, ChangesState::Unreadable);
    ASSERT_EQ(file.Sites.size(), 3u);  // the two sites and the end marker
    EXPECT_EQ(file.Sites[0].UserPassword, "s3cret");
    // With its history dropped, the site is dated by its own time stamp, as in a file without the
    // section.
    EXPECT_EQ(file.Sites[0].Version, VersionFromTimeStamp("2026-01-02T03:04:05"));
    // The section counts as a whole or not at all: in "NoEnd" the deletions themselves are
    // complete, yet none are kept.
    EXPECT_TRUE(file.SiteDeletions.empty());
    EXPECT_TRUE(file.LoginIdDeletions.empty());
    EXPECT_TRUE(file.Header.LoginIdMoments.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedSection, testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.Name); });

// These leave the first section whole. "00018" is the one-character record for kind 8, and turning
// the 8 into 7 gives a kind that must be refused.
const Damage kFieldDamages[] = {
    {"CutShort", [](std::string t) { return t.substr(0, t.size() - 5); }},
    {"UnknownKind", [](std::string t) { return t.replace(t.find("00018"), 5, "00017"); }},
    {"TwiceOneIdentity",
     [](std::string t) {
         const std::size_t bank = t.find("0027a1b2c3d420261201T090000001Z");
         const std::size_t shop = t.find("0017n", bank);
         return t.replace(shop, 21, "0021a1b2c3d42026120100");
     }},
    {"NoEnd", [](std::string t) { return t.substr(0, t.find("0012END_CHANGES2")); }},
};

class DamagedFields : public testing::TestWithParam<Damage> {};

TEST_P(DamagedFields, AreIgnoredAndTheMomentsBeforeStand)
{
    const ParsedDataFile file = Reparse(GetParam().Apply(AsString(BuildRecordText(Sample()))));
    ASSERT_EQ(file.Verdict, DataFileVerdict::Ok);
    EXPECT_EQ(file.Changes, ChangesState::Read);
    EXPECT_EQ(file.Fields, ChangesState::Unreadable);
    // The first section's history survives, so damage in the second doesn't throw the site back to
    // its time stamp.
    EXPECT_EQ(file.Sites[0].Version, Sample().Sites[0].Version);
    // The file's own identity for Bank is dropped, and one is made from the name instead.
    EXPECT_EQ(file.Sites[0].Id, SiteFields::DerivedId("Bank"));
    EXPECT_TRUE(file.Sites[0].Earlier.empty());
    // The deletion itself comes from the first section and stays; its content came from the second
    // and goes.
    ASSERT_EQ(file.SiteDeletions.size(), 1u);
    EXPECT_TRUE(file.SiteDeletions[0].Content.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedFields, testing::ValuesIn(kFieldDamages),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Moments, TextAndMillisecondsAgree)
{
    std::int64_t ms = 0;
    ASSERT_TRUE(Moments::ToMilliseconds("2026-12-01T09:00:00.123Z", ms));
    EXPECT_EQ(ms, 1796115600123);
    EXPECT_EQ(Moments::FromMilliseconds(ms), "2026-12-01T09:00:00.123Z");
    // The next moment is one millisecond later, which here carries through every part of the time
    // into the new year.
    EXPECT_EQ(Moments::Next("2026-12-31T23:59:59.999Z"), "2027-01-01T00:00:00.000Z");
    // A month 13 is refused, and so is a space in place of the T.
    EXPECT_FALSE(Moments::IsMoment("2026-13-01T09:00:00.000Z"));
    EXPECT_FALSE(Moments::IsMoment("2026-12-01 09:00:00.000Z"));
}

TEST(ChangeClock, NeverGoesBackBehindWhatTheDataHolds)
{
    std::int64_t now = 1796115600000;  // 2026-12-01T09:00:00.000Z
    // The clock reads now by reference, so the test moves time by changing the variable.
    ChangeClock clock([&now] { return now; }, "dev");
    EXPECT_EQ(clock.NextMoment(), "2026-12-01T09:00:00.000Z");
    // Time has stood still, so the second moment is the last one plus a millisecond; two changes
    // never share one.
    EXPECT_EQ(clock.NextMoment(), "2026-12-01T09:00:00.001Z");
    // Another computer's change, an hour ahead of this clock.
    clock.Observe("2026-12-01T10:00:00.000Z");
    // The clock still says 09:00, but the moment seen was 10:00, so the next is one millisecond
    // after that.
    EXPECT_EQ(clock.NextMoment(), "2026-12-01T10:00:00.001Z");
    // Two hours on, the time is 11:00, past the last moment given, so the clock's own time is used
    // again.
    now += 2 * 3600 * 1000;
    EXPECT_EQ(clock.NextMoment(), "2026-12-01T11:00:00.000Z");
}

}  // namespace
