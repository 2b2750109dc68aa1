/*
 * Checks how password lists from other programs are recognised, read and written as CSV: host
 * names, time stamps, column layouts, and the conversion of single rows. The path under test leads
 * from a header through DetectCsvFormat or MapColumns to a column map, and with it through
 * ReadFormatRow to a row with warnings or a problem. Stamps are kept as local time and exported as
 * UTC, so tests that expect fixed local times run under the InParis fixture. Several tests go
 * there and back, writing a value and reading it again, to show that nothing shifts.
 */
#include "formats/CsvFormat.h"

#include <gtest/gtest.h>

#include <wx/arrstr.h>

#include <cstdlib>
#include <ctime>

namespace {

// Central European time with its summer time, without the time zone files.
class InParis : public ::testing::Test {
protected:
    // The sign in a POSIX zone counts westward, so CET-1 is one hour ahead of UTC. Summer time
    // runs from the last Sunday in March to the last Sunday in October at 03:00. The old value is
    // copied into a string first, because setenv may invalidate the pointer from getenv, and tzset
    // makes the C library take up the change.
    void SetUp() override
    {
        const char* previous = std::getenv("TZ");
        Previous = previous == nullptr ? "" : previous;
        HadZone = previous != nullptr;
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    // A variable that was not set is removed again and not left empty, since the two can mean
    // different zones. Without this the Paris rules would leak into later tests of the same
    // process.
    void TearDown() override
    {
        if (HadZone) {
            setenv("TZ", Previous.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    std::string Previous;
    bool HadZone = false;
};

struct HostCase {
    const char* Name;
    const char* Url;
    const char* Host;
};

// GoogleTest finds this by the argument's type and prints the name; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const HostCase& c, std::ostream* out)
{
    *out << c.Name;
}

class HostNames : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostNames, NameASiteWithoutTitle)
{
    EXPECT_EQ(FormatText::HostName(GetParam().Url), GetParam().Host);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, HostNames,
    ::testing::Values(HostCase{"Plain", "https://shop.example/login", "shop.example"},
                      HostCase{"Www", "https://www.shop.example", "shop.example"},
                      HostCase{"WwwCapitals", "http://WWW.Shop.example/", "Shop.example"},
                      HostCase{"PortAndUser", "https://me:pw@www.a.example:8443/x?y#z",
                               "a.example"},
                      HostCase{"NoScheme", "www.b.example/path", "b.example"},
                      HostCase{"Ipv6", "http://[::1]:8080/", "[::1]"},
                      HostCase{"AndroidApp", "android://abc==@com.example.app/", "com.example.app"},
                      HostCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(InParis, TimesBecomeLocalStampsAndBack)
{
    using namespace FormatText;
    // July is two hours ahead of UTC and January one. A fraction of a second is dropped, and a
    // time without "Z" is still read as UTC.
    EXPECT_EQ(StampFromUtcIso("2026-07-01T08:00:00Z"), wxString("2026-07-01T10:00:00"));
    EXPECT_EQ(StampFromUtcIso("2026-01-01T08:00:00.123Z"), wxString("2026-01-01T09:00:00"));
    EXPECT_EQ(StampFromUtcIso("2026-01-01T08:00:00"), wxString("2026-01-01T09:00:00"));
    EXPECT_EQ(UtcIsoFromStamp("2026-07-01T10:00:00"), "2026-07-01T08:00:00Z");
    EXPECT_EQ(UtcIsoFromStamp("1000-01-01 00:00:00"), "");  // the stamp of old files
    // The last three digits are milliseconds and are cut, not rounded: 1782892800 seconds is 08:00
    // UTC, which is 10:00 in summer.
    EXPECT_EQ(StampFromMilliseconds("1782892800999"), wxString("2026-07-01T10:00:00"));
    // Refused in turn: a space in place of "T", month 13, missing seconds, an offset instead of
    // "Z", and a word.
    for (const char* bad : {"2026-07-01 08:00:00Z", "2026-13-01T08:00:00Z", "2026-07-01T08:00Z",
                            "2026-07-01T08:00:00+02:00", "yesterday"}) {
        EXPECT_FALSE(StampFromUtcIso(bad)) << bad;
    }
    // The run of nines is too large to be read at all. A shorter one, in StampsAndCounts below, is
    // still read and then clamped to the year 9999.
    for (const char* bad : {"", "-5", "12a", "99999999999999999"}) {
        EXPECT_FALSE(StampFromMilliseconds(bad)) << bad;
    }
    // A stamp is local time, so a trailing "Z" is refused, and the seconds are required. The old
    // marker passes although it has a space where others have "T".
    EXPECT_TRUE(IsSiteStamp("2026-07-01T10:00:00"));
    EXPECT_TRUE(IsSiteStamp("1000-01-01 00:00:00"));
    EXPECT_FALSE(IsSiteStamp("2026-07-01T10:00"));
    EXPECT_FALSE(IsSiteStamp("2026-07-01T10:00:00Z"));
}

struct IsoStampCase {
    const char* Name;
    const char* Utc;    // as a KeePassXC export writes it
    const char* Local;  // the stamp kept
};

class StampsInParis : public InParis, public ::testing::WithParamInterface<IsoStampCase> {};

// Found by fuzzing: a stamp compares as text, so it keeps four digits of year,
// and one never comes back from an export and import later than it went.
TEST_P(StampsInParis, KeepTheirOrderAsText)
{
    using namespace FormatText;
    const IsoStampCase& c = GetParam();
    const auto stamp = StampFromUtcIso(c.Utc);
    // Has to be a fatal check, as the lines below dereference the optional.
    ASSERT_TRUE(stamp) << c.Utc;
    EXPECT_EQ(*stamp, c.Local);
    EXPECT_TRUE(IsSiteStamp(*stamp)) << *stamp;
    const wxString back = UtcIsoFromStamp(*stamp);
    ASSERT_FALSE(back.empty());
    // The way out and back has to end on the same text, also for stamps that were clamped on the
    // way in. value_or turns a refusal into an empty text, so it shows as a plain mismatch.
    EXPECT_EQ(StampFromUtcIso(back).value_or(""), *stamp);
}

// 23:30 UTC on the last day of 9999 would be 00:30 in the year 10000 in Paris; five digits would
// sort before "2026" as text, so the stamp stops at 23:59:59. Years below 1000 are raised to the
// first second of the year 1000.
INSTANTIATE_TEST_SUITE_P(
    Years, StampsInParis,
    ::testing::Values(
        IsoStampCase{"BeforeTheYear1000", "0999-06-01T00:00:00Z", "1000-01-01T00:00:00"},
        IsoStampCase{"YearZero", "0000-01-01T00:00:00Z", "1000-01-01T00:00:00"},
        IsoStampCase{"PastTheYear9999", "9999-12-31T23:30:00Z", "9999-12-31T23:59:59"},
        IsoStampCase{"Ordinary", "2026-07-01T08:00:00Z", "2026-07-01T10:00:00"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(InParis, AStampTheClocksSkippedNeverComesBackLater)
{
    using namespace FormatText;
    // 29 March 2026: from 02:00 the clocks show 03:00.
    for (const char* skipped :
         {"2026-03-29T02:00:00", "2026-03-29T02:30:00", "2026-03-29T02:59:59"}) {
        // 02:30 did not exist that night. Reading it as 03:30 would make the stamp later than it
        // was, so the whole gap falls back to the last second before it.
        const wxString back = StampFromUtcIso(UtcIsoFromStamp(skipped)).value_or("");
        EXPECT_EQ(back, "2026-03-29T01:59:59") << skipped;
    }
    // Either side of the gap, and the hour told twice in October, come back as they were.
    for (const char* kept : {"2026-03-29T01:59:59", "2026-03-29T03:00:00", "2026-10-25T02:30:00"}) {
        EXPECT_EQ(StampFromUtcIso(UtcIsoFromStamp(kept)).value_or(""), kept);
    }
}

std::vector<wxString> Header(std::initializer_list<const char*> cells)
{
    std::vector<wxString> header;
    for (const char* cell : cells) {
        header.push_back(wxString::FromUTF8(cell));
    }
    return header;
}

std::vector<wxString> Split(const wxString& text)
{
    // The null character as escape turns off wxSplit's handling of backslashes. There is no
    // handling of quotes, so this suits only headers whose names hold no comma.
    const wxArrayString cells = wxSplit(text, ',', '\0');
    return {cells.begin(), cells.end()};
}

TEST(CsvFormats, EachIsKnownByTheHeaderItWrites)
{
    // Each layout's own header has to lead back to that very layout, compared by address. Two
    // layouts with the same name, or a header that fits an earlier one better, would fail here.
    for (const CsvFormat* format : CsvFormats()) {
        const auto map = DetectCsvFormat(Split(HeaderText(*format)));
        ASSERT_TRUE(map) << format->Name;
        EXPECT_EQ(map->Format, format) << format->Name;
        EXPECT_EQ(FindCsvFormat(format->Name), format);
        EXPECT_NE(wxString(format->Source), "");
    }
    // "auto" must not be the name of a layout, so the lookup gives null for it.
    EXPECT_EQ(FindCsvFormat("auto"), nullptr);
    EXPECT_EQ(HeaderText(ChromeFormat()), "name,url,username,password,note");
    EXPECT_EQ(HeaderText(BitwardenFormat()),
              "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,"
              "login_password,login_totp");
}

struct HeaderCase {
    const char* Name;
    std::vector<wxString> Header;
    const char* Format;  // empty when no layout fits
};

void PrintTo(const HeaderCase& c, std::ostream* out)
{
    *out << c.Name;
}

class Detection : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(Detection, GoesByColumnNamesIgnoringCaseSpacesAndOrder)
{
    const auto map = DetectCsvFormat(GetParam().Header);
    if (*GetParam().Format == '\0') {
        // The message reads map only when the check fails, which is just when map holds a value.
        EXPECT_FALSE(map) << map->Format->Name;
        return;
    }
    ASSERT_TRUE(map);
    EXPECT_STREQ(map->Format->Name, GetParam().Format);
}

// Some columns may be absent, as "note" for Chrome, while KeePassXC is refused without "Notes".
// The LastPass header contains every Chrome column, so a search that took the first fit could
// answer "chrome"; the closer layout has to win. Columns that no layout knows are ignored.
INSTANTIATE_TEST_SUITE_P(
    Headers, Detection,
    ::testing::Values(
        HeaderCase{"ChromeWithoutNote", Header({"name", "url", "username", "password"}), "chrome"},
        HeaderCase{"CaseSpacesAndOrder", Header({" Password ", "URL", "Name", "Username", "NOTE"}),
                   "chrome"},
        HeaderCase{"ExtraColumnIgnored",
                   Header({"name", "url", "username", "password", "note", "origin"}), "chrome"},
        HeaderCase{"BitwardenWithoutReprompt",
                   Header({"folder", "favorite", "type", "name", "notes", "fields", "login_uri",
                           "login_username", "login_password", "login_totp"}),
                   "bitwarden"},
        HeaderCase{"BitwardenOrganisation",
                   Header({"collections", "type", "name", "notes", "fields", "reprompt",
                           "login_uri", "login_username", "login_password", "login_totp"}),
                   "bitwarden"},
        HeaderCase{"KeePassXcBefore26",
                   Header({"Group", "Title", "Username", "Password", "URL", "Notes"}), "keepassxc"},
        HeaderCase{
            "LastPassHoldsChromesColumns",
            Header({"url", "username", "password", "totp", "extra", "name", "grouping", "fav"}),
            "lastpass"},
        HeaderCase{"ProtonPassWithoutEmail",
                   Header({"type", "name", "url", "username", "password", "note", "totp",
                           "createTime", "modifyTime", "vault"}),
                   "protonpass"},
        HeaderCase{"AppleWithoutNotes", Header({"Title", "URL", "Username", "Password", "OTPAuth"}),
                   "apple"},
        HeaderCase{"UnknownColumns", Header({"Name", "Url", "User", "Pass"}), ""},
        HeaderCase{"KeePassXcWithoutNotes",
                   Header({"Group", "Title", "Username", "Password", "URL"}), ""},
        HeaderCase{"Empty", Header({""}), ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CsvFormats, ARefusalPointsAtTheClosestLayoutAndWhatItLacks)
{
    // "Name" and "Url" match Chrome, while "User" and "Pass" match nothing, so two columns are
    // reported. "note" is lacking too but is optional and not listed.
    const ColumnMap closest = ClosestCsvFormat(Header({"Name", "Url", "User", "Pass"}));
    EXPECT_EQ(closest.Format, &ChromeFormat());
    EXPECT_EQ(closest.Missing, (std::vector<wxString>{"username", "password"}));
    EXPECT_EQ(ClosestCsvFormat(Header({"Group", "Title", "Username", "Password"})).Format,
              &KeePassXcFormat());
    // A layout is named even when nothing matches; Shared tells the caller that it has no column
    // in common with the header.
    EXPECT_EQ(ClosestCsvFormat(Header({"a", "b"})).Shared, 0u);
}

// One row of input with what reading it should give. Stamp and Count are empty optionals when the
// row supplies no usable value, which differs from a count of 0.
struct StampCase {
    const char* Name;
    const CsvFormat* Format;
    std::vector<wxString> Header;
    std::vector<wxString> Row;
    std::optional<wxString> Stamp;
    std::optional<long> Count;
    const char* Warning;  // empty when none
    const char* Problem;
};

void PrintTo(const StampCase& c, std::ostream* out)
{
    *out << c.Name;
}

class StampsAndCounts : public InParis, public ::testing::WithParamInterface<StampCase> {};

TEST_P(StampsAndCounts, AreReadClampedOrWarnedAbout)
{
    const StampCase& c = GetParam();
    const FormatRow row = ReadFormatRow(MapColumns(*c.Format, c.Header), c.Row);
    EXPECT_EQ(row.TimeStamp, c.Stamp);
    EXPECT_EQ(row.AccessCount, c.Count);
    // Only the first warning is compared, so a case should cause no more than one.
    EXPECT_EQ(row.Warnings.empty() ? std::string() : row.Warnings.front(), c.Warning);
    EXPECT_EQ(row.Problem, c.Problem);
}

const std::vector<wxString> kOurs = Header(
    {"Website", "URL", "Login Id", "Password", "Additional data", "Time stamp", "Access count"});
const std::vector<wxString> kFirefox =
    Header({"url", "username", "password", "httpRealm", "formActionOrigin", "timePasswordChanged"});

// The cells follow the order of kOurs; the two parameters are its last two columns. A column added
// there needs a cell here.
std::vector<wxString> Ours(const char* stamp, const char* count)
{
    return {"Shop", "u", "me", "pw", "", stamp, count};
}

std::vector<wxString> Firefox(const char* stamp)
{
    return {"https://s", "me", "pw", "", "", stamp};
}

// Values out of range are clamped with a warning: 1969 becomes the start of 1970, and 1000000000
// becomes 999999999, as does a count too long for a 64-bit integer. The marker of old files is
// exempt though it lies before 1970. A count of "-3" is a problem and not a warning, and leaves no
// count. An empty stamp gives neither. The Firefox layout has no count column, so its rows have no
// count at all.
INSTANTIATE_TEST_SUITE_P(
    Values, StampsAndCounts,
    ::testing::Values(
        StampCase{"Ours", &ClavoriumFormat(), kOurs, Ours("2026-03-01T10:00:00", "12"),
                  wxString("2026-03-01T10:00:00"), 12, "", ""},
        StampCase{"OldFilesMarkerKept", &ClavoriumFormat(), kOurs, Ours("1000-01-01 00:00:00", "0"),
                  wxString("1000-01-01 00:00:00"), 0, "", ""},
        StampCase{"Before1970Clamped", &ClavoriumFormat(), kOurs, Ours("1969-07-21T02:56:00", "0"),
                  wxString("1970-01-01T00:00:00"), 0,
                  "the time stamp is before 1970; 1970-01-01 was used", ""},
        StampCase{"UnreadableStampWarned", &ClavoriumFormat(), kOurs, Ours("yesterday", "0"),
                  std::nullopt, 0, "the time stamp cannot be read; the time of the import was used",
                  ""},
        StampCase{"CountClamped", &ClavoriumFormat(), kOurs,
                  Ours("2026-03-01T10:00:00", "1000000000"), wxString("2026-03-01T10:00:00"),
                  999999999L, "the access count is beyond 999999999; 999999999 was used", ""},
        StampCase{"HugeCountClamped", &ClavoriumFormat(), kOurs,
                  Ours("2026-03-01T10:00:00", "99999999999999999999999"),
                  wxString("2026-03-01T10:00:00"), 999999999L,
                  "the access count is beyond 999999999; 999999999 was used", ""},
        StampCase{"CountNotANumber", &ClavoriumFormat(), kOurs, Ours("2026-03-01T10:00:00", "-3"),
                  wxString("2026-03-01T10:00:00"), std::nullopt, "",
                  "the access count is not a number"},
        StampCase{"SpreadsheetMilliseconds", &FirefoxFormat(), kFirefox, Firefox("1.58962E+12"),
                  std::nullopt, std::nullopt,
                  "the time stamp cannot be read; the time of the import was used", ""},
        StampCase{"MillisecondsBeyond9999", &FirefoxFormat(), kFirefox, Firefox("9999999999999999"),
                  wxString("9999-12-31T23:59:59"), std::nullopt,
                  "the time stamp is after 9999; 9999-12-31 was used", ""},
        StampCase{"NoStampNoWarning", &FirefoxFormat(), kFirefox, Firefox(""), std::nullopt,
                  std::nullopt, "", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

struct UriCase {
    const char* Name;
    const char* Stored;
    const char* ReadBack;
};

class BitwardenAddresses : public ::testing::TestWithParam<UriCase> {};

// Found by fuzzing: an address that holds "," before another "scheme://" is
// one address, and comes back as one, with no "URL:" line.
TEST_P(BitwardenAddresses, ComeBackAsOneAddress)
{
    const UriCase& c = GetParam();
    const CsvFormat& format = BitwardenFormat();
    const SiteRecord site{"Shop", c.Stored, "me", "pw", "2026-01-01T10:00:00", "EmptyData", 0};
    // The site is written and read back through a map built from the layout's own header, so cells
    // and columns are sure to line up.
    const FormatRow row =
        ReadFormatRow(MapColumns(format, Split(HeaderText(format))), format.Write(site));
    EXPECT_EQ(row.Url, c.ReadBack);
    EXPECT_TRUE(row.Extras.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Uris, BitwardenAddresses,
    ::testing::Values(UriCase{"Plain", "https://shop.example/", "https://shop.example/"},
                      UriCase{"CommaAlone", "https://shop.example/a,b", "https://shop.example/a,b"},
                      UriCase{"CommaBeforeAScheme", "https://shop.example/x,y://z",
                              "https://shop.example/x%2Cy://z"},
                      UriCase{"TwoWholeAddresses", "https://a.example,https://b.example",
                              "https://a.example%2Chttps://b.example"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CsvFormats, SecondsAndMillisecondsGiveTheSameStamp)
{
    // 1772355600 seconds is 1772355600000 milliseconds. The two results are compared with each
    // other and not with a fixed text, so the machine's time zone does not matter and InParis is
    // not needed.
    EXPECT_EQ(FormatText::StampFromSeconds("1772355600"),
              FormatText::StampFromMilliseconds("1772355600000"));
    EXPECT_FALSE(FormatText::StampFromSeconds("1.7E9"));
}

}  // namespace
