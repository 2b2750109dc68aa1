/*
 * Runs the FormatText helpers and the table of CSV formats against fixed inputs. Host names come
 * from a list of URLs, one test for each row. The time tests use the InParis fixture, which moves
 * the whole process into a zone with summer time and puts the old zone back afterwards, so the
 * expected stamps do not depend on the machine. The last test walks through CsvFormats and looks
 * up each format by its header and by its name.
 */
#include "formats/CsvFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Central European time with its summer time, without the time zone files.
class InParis : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* previous = std::getenv("TZ");
        // Copied into a string, since the pointer from getenv may no longer hold once setenv has
        // run.
        Previous = previous == nullptr ? "" : previous;
        // Tells an unset TZ from an empty one; Previous is empty in both cases.
        HadZone = previous != nullptr;
        // POSIX zones turn the sign round: CET-1 is one hour ahead of UTC.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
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
    EXPECT_EQ(StampFromUtcIso("2026-07-01T08:00:00Z"), wxString("2026-07-01T10:00:00"));
    EXPECT_EQ(StampFromUtcIso("2026-01-01T08:00:00.123Z"), wxString("2026-01-01T09:00:00"));
    EXPECT_EQ(StampFromUtcIso("2026-01-01T08:00:00"), wxString("2026-01-01T09:00:00"));
    EXPECT_EQ(UtcIsoFromStamp("2026-07-01T10:00:00"), "2026-07-01T08:00:00Z");
    EXPECT_EQ(UtcIsoFromStamp("1000-01-01 00:00:00"), "");  // the stamp of old files
    // 1782892800 seconds are 08:00 UTC on this day, which is 10:00 in summer time; the remaining
    // 999 milliseconds are dropped.
    EXPECT_EQ(StampFromMilliseconds("1782892800999"), wxString("2026-07-01T10:00:00"));
    for (const char* bad : {"2026-07-01 08:00:00Z", "2026-13-01T08:00:00Z", "2026-07-01T08:00Z",
                            "2026-07-01T08:00:00+02:00", "yesterday"}) {
        EXPECT_FALSE(StampFromUtcIso(bad)) << bad;
    }
    for (const char* bad : {"", "-5", "12a", "99999999999999999"}) {
        EXPECT_FALSE(StampFromMilliseconds(bad)) << bad;
    }
    EXPECT_TRUE(IsSiteStamp("2026-07-01T10:00:00"));
    EXPECT_TRUE(IsSiteStamp("1000-01-01 00:00:00"));
    EXPECT_FALSE(IsSiteStamp("2026-07-01T10:00"));
    EXPECT_FALSE(IsSiteStamp("2026-07-01T10:00:00Z"));
}

TEST(CsvFormats, EachIsKnownByItsHeaderRow)
{
    for (const CsvFormat* format : CsvFormats()) {
        std::vector<wxString> header(format->Columns.begin(), format->Columns.end());
        EXPECT_EQ(DetectCsvFormat(header), format) << format->Name;
        EXPECT_EQ(FindCsvFormat(format->Name), format);
        // With its last column gone the header must match no format, so a partial match is not
        // enough.
        header.pop_back();
        EXPECT_EQ(DetectCsvFormat(header), nullptr) << format->Name;
    }
    EXPECT_EQ(DetectCsvFormat({"Name", "URL", "Username", "Password", "Note"}), nullptr);
    EXPECT_EQ(FindCsvFormat("auto"), nullptr);
    EXPECT_EQ(HeaderText(ChromeFormat()), "name,url,username,password,note");
}

}  // namespace
