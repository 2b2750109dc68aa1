// The names read ahead of the rest of a file: given only where the whole
// parse loads the file, and then the same as it reads.
#include "DataFile.h"
#include "Loader.h"
#include "PlainText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Checks the quick outline of a data file against a full parse of the same text. Snapshots are
// turned into record text, sometimes damaged on purpose, and handed to OutlineDataFileText, which
// returns either an outline or nothing. Nothing means the file is left to the full parse; an
// outline is a promise that the full parse loads the file and reads the same header, names and
// access counts. The tests therefore ask for an outline of well-formed files, for none in a list
// of special cases, and for agreement wherever random damage still yields one.
DataFileSnapshot Sample()
{
    DataFileSnapshot s;
    s.Parameters = {"FV1.11",      "1.634", "pw",  "120", "15", "3",
                    "OuiAfficher", "14",    "OUI", "10",  "12", "2026-12-01T09:00:00.000Z"};
    s.LoginIds = {"me", "you"};
    s.LoginIdMoments = {"2026-11-01T08:00:00.000Z", ""};
    // The rows stand in name order, nameless first, because names out of order get no outline.
    // They also bring awkward content: a name beyond ASCII, a line break inside a field, and a
    // password that begins as the end marker does.
    s.Sites = {{"", "", "", "", "2026-01-01T00:00:00", "EmptyData", 0, ""},
               {"Bank", "https://bank.example", "me", "s3cret", "2026-01-02T03:04:05", "EmptyData",
                17, "-=2026-01-02T02:04:05.000Z"},
               {wxString::FromUTF8("Caf\xC3\xA9"), "", "you", "x", "2026-01-01T00:00:00",
                "two\nlines", 3, ""},
               {"Shop", "", "you", "LAST", "2026-01-01T00:00:00", "notes", 0, ""}};
    return s;
}

// Puts the length in bytes, as four digits, before the content: "LAST_RECORD" becomes
// "0011LAST_RECORD". The buffer has room for four digits and the terminator, so content must stay
// below 10000 bytes.
std::string Record(const std::string& content)
{
    char prefix[5];
    std::snprintf(prefix, sizeof prefix, "%04zu", content.size());
    return prefix + content;
}

ParsedDataFile Parse(const std::string& text)
{
    return ParseDataFileText({PlainBytes(text.begin(), text.end()), text.size(), std::string()});
}

// Everything the outline gives, against the whole parse of the same text.
void ExpectSameAsTheWholeParse(const SiteOutline& outline, const std::string& text)
{
    const ParsedDataFile file = Parse(text);
    // A failed ASSERT leaves only this helper, not the test that called it; a caller that wants to
    // stop has to ask HasFailure.
    ASSERT_EQ(file.Verdict, DataFileVerdict::Ok) << file.Reason;
    EXPECT_TRUE(CheckLoad(file).Loadable());
    // The whole parse ends with a nameless site where it meets the end marker.
    std::size_t sites = file.Sites.size();
    // Only the last site is dropped. Nameless sites further up are in the outline too and must be
    // compared, or every later index would be off by one.
    if (sites > 0 && file.Sites.back().WebSite.empty()) {
        --sites;
    }
    ASSERT_EQ(outline.Names.size(), sites);
    ASSERT_EQ(outline.AccessCounts.size(), sites);
    for (std::size_t i = 0; i < sites; ++i) {
        EXPECT_EQ(outline.Names[i], file.Sites[i].WebSite) << i;
        EXPECT_EQ(outline.AccessCounts[i], file.Sites[i].AccessCount) << i;
    }
    const DataFileHeader& h = file.Header;
    const DataFileHeader& o = outline.Header;
    EXPECT_EQ(o.LoadedFileVersion, h.LoadedFileVersion);
    EXPECT_EQ(o.AppVersion, h.AppVersion);
    EXPECT_EQ(o.ApplicationPassword, h.ApplicationPassword);
    EXPECT_EQ(o.SecondsToShutApplication, h.SecondsToShutApplication);
    EXPECT_EQ(o.SecondsToErasePassword, h.SecondsToErasePassword);
    EXPECT_EQ(o.PrinterPaperId, h.PrinterPaperId);
    EXPECT_EQ(o.ShowErasedMessage, h.ShowErasedMessage);
    EXPECT_EQ(o.FontSize, h.FontSize);
    EXPECT_EQ(o.AutoConnect, h.AutoConnect);
    EXPECT_EQ(o.SecondsShutoffLag, h.SecondsShutoffLag);
    EXPECT_EQ(o.PreferredLastUpdate, h.PreferredLastUpdate);
    EXPECT_EQ(o.HasLoginIds, h.HasLoginIds);
    EXPECT_EQ(o.LoginIds, h.LoginIds);
}

TEST(SiteOutline, ReadsWhatTheWholeParseReadsOfAFileThisProgramWrites)
{
    // The second snapshot, from a lambda called on the spot, has no sites and no login ids: it
    // must give an outline with empty lists, not a refusal.
    for (DataFileSnapshot s : {Sample(), [] {
                                   DataFileSnapshot none = Sample();
                                   none.Sites.clear();
                                   none.LoginIds.clear();
                                   none.LoginIdMoments.clear();
                                   return none;
                               }()}) {
        const std::string text = AsString(BuildRecordText(s));
        const std::optional<SiteOutline> outline = OutlineDataFileText(text);
        ASSERT_TRUE(outline.has_value());
        ExpectSameAsTheWholeParse(*outline, text);
    }
}

// A long file's sites are decoded in parts, on several threads: the parts
// meet where the whole parse reads on, and a name out of order in any part
// leaves the file to the whole parse.
TEST(SiteOutline, ALongFileReadInPartsIsReadAsTheWholeParseReadsIt)
{
    DataFileSnapshot s = Sample();
    s.Sites.clear();
    for (int i = 0; i < 70001; ++i) {
        // True for eight sites, at 5, 10004, 20003 and so on to 69998. A nameless site between two
        // names must not count as a break in the order, which the six padded digits keep the same
        // as the numeric one.
        const bool nameless = i % 9999 == 5;
        s.Sites.push_back({nameless ? wxString() : wxString::Format("Site%06d", i), "", "me", "pw",
                           "2026-01-01T00:00:00", "EmptyData", i % 31, ""});
    }
    const std::string text = AsString(BuildRecordText(s));
    const std::optional<SiteOutline> outline = OutlineDataFileText(text);
    ASSERT_TRUE(outline.has_value());
    ExpectSameAsTheWholeParse(*outline, text);

    // Each swap disturbs one neighbouring pair, early, midway or at the very end (69999 and 70000
    // are the last two), and none of these sites is nameless.
    for (const int swapped : {20000, 45000, 69999}) {
        DataFileSnapshot disordered = s;
        std::swap(disordered.Sites[swapped].WebSite, disordered.Sites[swapped + 1].WebSite);
        EXPECT_FALSE(OutlineDataFileText(AsString(BuildRecordText(disordered))).has_value())
            << swapped;
    }
}

// Each of these loads differently, or not at all: the whole parse judges it.
TEST(SiteOutline, LeavesEveryOtherFileToTheWholeParse)
{
    const std::string good = AsString(BuildRecordText(Sample()));
    const std::string end = Record("LAST_RECORD");
    // The search includes the length digits, so the sample's password, stored as "0004LAST", is
    // not taken for the marker.
    const std::size_t endAt = good.find(end);
    ASSERT_NE(endAt, std::string::npos);
    const auto withSites = [](std::vector<SiteRecord> sites) {
        DataFileSnapshot s = Sample();
        s.Sites = std::move(sites);
        return AsString(BuildRecordText(s));
    };
    const SiteRecord a{"A", "", "", "", "2026-01-01T00:00:00", "EmptyData", 0, ""};
    const SiteRecord b{"B", "", "", "", "2026-01-01T00:00:00", "EmptyData", 0, ""};
    std::string earlier = good;
    // Both version records are ten bytes long, so the rest of the text keeps its place and only
    // the version differs.
    earlier.replace(0, Record("FV1.11").size(), Record("FV1.10"));

    // The cuts count back from the end marker. Dropping "00010" and "0005notes", 14 bytes, puts
    // the marker where the last site still has fields to come; "00x1" overwrites only the marker's
    // four length digits. In the case with a nameless site between two equal names, the earlier
    // name has to be remembered across it.
    const std::pair<const char*, std::string> cases[] = {
        {"an earlier layout", earlier},
        {"no end marker", good.substr(0, endAt)},
        {"cut inside a record", good.substr(0, endAt - 3)},
        {"the end marker inside a site",
         good.substr(0, endAt - Record("0").size() - Record("notes").size()) + end},
        {"out of name order", withSites({b, a})},
        {"a name twice", withSites({a, b, a})},
        {"a name twice across a nameless site",
         withSites({a, {"", "", "", "", "2026-01-01T00:00:00", "EmptyData", 0, ""}, a})},
        {"an old writer's time stamp", withSites({{"A", "", "", "", "EmptyData", "x", 0, ""}})},
        {"a length that is no number", good.substr(0, endAt) + "00x1" + good.substr(endAt + 4)},
        {"an empty text", ""},
    };
    for (const auto& [what, text] : cases) {
        EXPECT_FALSE(OutlineDataFileText(text).has_value()) << what;
    }
}

// Random damage: wherever an outline is still given, the whole parse loads
// the file and reads the same.
TEST(SiteOutline, GivenForADamagedTextOnlyWhereTheWholeParseAgrees)
{
    std::vector<SiteRecord> sites;
    for (int i = 0; i < 40; ++i) {
        sites.push_back({wxString::Format("site %02d", i), "https://x", i % 2 ? "me" : "you", "pw",
                         "2026-01-01T00:00:00", "EmptyData", i, ""});
    }
    DataFileSnapshot s = Sample();
    s.Sites = sites;
    const std::string good = AsString(BuildRecordText(s));
    // A fixed seed gives the same damage in every run, so a failing round can be repeated.
    std::mt19937 random(20261216);
    // Digits and the letters of the marker words make it likelier that damage yields a plausible
    // length or marker than random bytes would.
    const std::string alphabet = "0123456789LAST_RECORDEmptyData site";
    int given = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = good;
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = random() % text.size();
            switch (random() % 4) {
                case 0:
                    text[at] = alphabet[random() % alphabet.size()];
                    break;
                case 1:
                    text.erase(at, 1 + random() % 8);
                    break;
                case 2:
                    text.insert(at, 1, alphabet[random() % alphabet.size()]);
                    break;
                default:
                    text.resize(at);
                    break;
            }
            // A cut at position 0 leaves nothing, and the next edit would then take a remainder by
            // zero.
            if (text.empty()) {
                break;
            }
        }
        const std::optional<SiteOutline> outline = OutlineDataFileText(text);
        // Refusing is an accepted answer to any damage, so only the outlines given are checked,
        // and they are counted to show that the comparison really ran.
        if (outline) {
            ++given;
            ExpectSameAsTheWholeParse(*outline, text);
            if (HasFailure()) {
                return;
            }
        }
    }
    EXPECT_GT(given, 100);  // damage to content alone still gives one
}

}  // namespace
