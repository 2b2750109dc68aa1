/*
 * Checks how a data file is written, read back and put on disk. A snapshot becomes length-prefixed
 * records, is padded to whole Blowfish blocks and enciphered, and comes back through deciphering
 * and parsing as a verdict, a header and a list of sites. Expected files are built from literal
 * text, so a mistake shared by writer and reader would still show. WorkedExample and
 * kWorkedExample describe the same file as a snapshot and as text, and the damage cases cut that
 * text at fixed offsets, so they must change together. The last tests replace files atomically,
 * also through symbolic links.
 */
#include "Blowfish.h"
#include "PlainText.h"
#include "Cp1252.h"
#include "DataFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files are composed here by hand, record by record, not with the writer.
std::string Rec(const std::string& content)
{
    // Four digits and the terminator take 5 of the 8 bytes, so Rec("pw") gives 0002pw. The width
    // in %04zu is a minimum: content of 10000 characters would get a five-digit prefix, which the
    // format has no room for.
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%04zu", content.size());
    return prefix + content;
}

// Pads in front to a multiple of 8, the Blowfish block size, then enciphers in place, which is why
// the text is taken by value. The padding is 1 to 8 spaces and never none: kWorkedExample has 192
// characters, so 8 - 0 = 8 spaces make it 200 bytes.
std::string Enciphered(std::string text)
{
    text.insert(0, 8 - text.size() % 8, ' ');
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    BlowfishEncipherBuffer(context, reinterpret_cast<unsigned char*>(text.data()), text.size());
    return text;
}

// Takes record text the whole way a file goes: padded, enciphered, deciphered, parsed. Callers
// pass it without leading spaces, and the padding added here has to be skipped on reading.
ParsedDataFile Parse(const std::string& recordText)
{
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    return ParseDataFileText(DecipherDataFile(AsPlain(Enciphered(recordText)), context));
}

DataFileSnapshot WorkedExample()
{
    DataFileSnapshot s;
    // The first parameter is the file version's place and stays empty here. The expected text
    // opens with 0006FV1.11 and not with 0000, so the writer puts the version in itself. The other
    // ten follow as records in this order.
    s.Parameters = {
        "",  "1.634 2026-03-14 21:30", "abc", "120", "15", "3", "OuiAfficher", "11", "NON", "10",
        "03"};
    s.LoginIds = {"me"};
    s.Sites = {{"Shop", "", "me", "xyz", "2026-03-14T21:30:00", "EmptyData", 2}};
    return s;
}

// A value is a four-digit length and its text, so 0003abc is the password. The login id count is
// the exception: after 000203 comes a bare 0001, then 0002me. An empty value still takes its
// prefix, as the 0000 after Shop does for the address. The whole is 192 characters, with the first
// site at 111, and RefusedCases cuts at such offsets, so a change of length here moves them.
const std::string kWorkedExample =
    "0006FV1.1100221.634 2026-03-14 21:300003abc0003120000215000130011OuiAfficher0002110003NON"
    "00021000020300010002me0004Shop00000002me0003xyz00192026-03-14T21:30:000009EmptyData000120011"
    "LAST_RECORD";

// The records of earlier releases, then the change section they stop before:
// empty moments for a snapshot that carries none.
const std::string kWorkedExampleChanges =
    "0008CHANGES1000000011000000011000000010000100011END_CHANGES"
    // Then the fields' section: the two settings the header lacks at their
    // defaults, the site's identity from its name, no moments known.
    "0008CHANGES2000120016CloseWithDesktop00011000000000018TypeEndsWithReturn00010000000000001"
    "10017nea143de1c866815d000000000000000000000000000000000000000000010000100001"
    "00012END_CHANGES2";

TEST(DataFileWriter, ProducesTheWorkedExampleByteForByte)
{
    const std::string plain = AsString(BuildPlaintext(WorkedExample()));
    // The records take 192 characters and the change sections 241. Their sum, 433, is 1 over a
    // multiple of 8, so 7 spaces go in front and the total is 440.
    ASSERT_EQ(plain.size(), 440u);
    EXPECT_EQ(plain, "       " + kWorkedExample + kWorkedExampleChanges);

    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    std::string file = AsString(EncipherDataFile(WorkedExample(), context));
    EXPECT_EQ(file, Enciphered(kWorkedExample + kWorkedExampleChanges));
}

TEST(DataFileWriter, PadsToABlockAndCountsEmptyLists)
{
    DataFileSnapshot s = WorkedExample();
    s.LoginIds.clear();
    s.Sites.clear();
    const std::string plain = AsString(BuildPlaintext(s));
    EXPECT_EQ(plain.size() % 8, 0u);
    const auto text = plain.substr(plain.find_first_not_of(' '));
    EXPECT_EQ(text.substr(0, 4), "0006");
    // 000203 is the last parameter, the next 0000 is the login id count, and the end marker
    // follows at once: sites have no count, so an empty list leaves no trace.
    EXPECT_NE(text.find("00020300000011LAST_RECORD"), std::string::npos);
}

TEST(DataFileWriter, RefusesWhatTheFileCannotHold)
{
    const auto refused = [](auto change) {
        DataFileSnapshot s = WorkedExample();
        change(s);
        EXPECT_THROW(BuildPlaintext(s), DataFileError);
    };
    refused([](DataFileSnapshot& s) { s.Sites[0].UserPassword = wxString::FromUTF8("日本"); });
    // 10000 needs five digits where the length prefix has four; 9999, tried below, is the longest
    // that fits. The login id count has the same limit.
    refused([](DataFileSnapshot& s) { s.Sites[0].AdditionalData = wxString('x', 10000); });
    // The reader answers a marker inside a site's value with the verdict Damaged, so a file
    // holding this address could be written but not read back.
    refused([](DataFileSnapshot& s) { s.Sites[0].SiteUrl = "https://x/LAST_RECORD"; });
    refused([](DataFileSnapshot& s) { s.LoginIds.assign(10000, "id"); });

    DataFileSnapshot fits = WorkedExample();
    fits.Sites[0].AdditionalData = wxString('x', 9999);
    EXPECT_NO_THROW(BuildPlaintext(fits));
}

TEST(DataFileWriter, ErrorsNameNoSecret)
{
    DataFileSnapshot s = WorkedExample();
    s.Sites[0].UserPassword = wxString::FromUTF8("secretΩ");
    try {
        BuildPlaintext(s);
        // Reached only when nothing was thrown; without it a writer that accepts this password
        // would pass the test.
        FAIL();
    } catch (const DataFileError& e) {
        EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos);
    }
}

TEST(DataFileRoundTrip, KeepsEveryWindows1252Character)
{
    std::string all;
    // Bytes 0x20 to 0xFF make a note of 224 characters. The control characters below them are left
    // to the Cp1252 test and, for the line feed, to the long-file test.
    for (int b = 0x20; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    DataFileSnapshot s = WorkedExample();
    s.Sites[0].AdditionalData = Cp1252::Decode(all);
    // The euro sign and the two quotes after it take three bytes each in UTF-8 but one in
    // Windows-1252 (0x80, 0x82, 0x92), so a length prefix counted in UTF-8 would not match the
    // text.
    s.Sites[0].UserPassword = wxString::FromUTF8("€‚’ quote's");
    s.Sites.push_back({"Zed", "https://z", "", "", "2026-01-01T00:00:00", "EmptyData", 0});

    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    const ParsedDataFile parsed =
        ParseDataFileText(DecipherDataFile(EncipherDataFile(s, context), context));
    ASSERT_EQ(parsed.Verdict, DataFileVerdict::Ok) << parsed.Reason;
    EXPECT_EQ(parsed.Header.LoadedFileVersion, "FV1.11");
    EXPECT_EQ(parsed.Header.ApplicationPassword, "abc");
    EXPECT_EQ(parsed.Header.PreferredLastUpdate, wxString("03"));
    EXPECT_EQ(parsed.Header.LoginIds, std::vector<wxString>{"me"});
    ASSERT_EQ(parsed.Sites.size(), 3u);  // the last is the end marker's empty name
    EXPECT_EQ(parsed.Sites[0].AdditionalData, s.Sites[0].AdditionalData);
    EXPECT_EQ(parsed.Sites[0].UserPassword, s.Sites[0].UserPassword);
    EXPECT_EQ(parsed.Sites[0].AccessCount, 2);
    EXPECT_EQ(parsed.Sites[1].SiteUrl, "https://z");
    EXPECT_EQ(parsed.Sites[1].UserId, "");
    EXPECT_TRUE(parsed.Sites[2].WebSite.empty());
}

TEST(Cp1252, MapsAll256BytesOneToOne)
{
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    const wxString text = Cp1252::Decode(all);
    ASSERT_EQ(text.length(), 256u);
    // 0x80 is one of the bytes where Windows-1252 differs from Latin-1: it is the euro sign. 0x81
    // and 0x9D have no character there, so they decode to the code point of the same number, which
    // keeps the mapping reversible for all 256 bytes.
    EXPECT_EQ(text[0x80], wxUniChar(0x20AC));
    EXPECT_EQ(text[0x81], wxUniChar(0x81));
    EXPECT_EQ(text[0x9D], wxUniChar(0x9D));
    std::string back;
    EXPECT_FALSE(Cp1252::Encode(text, back).has_value());
    EXPECT_EQ(back, all);
    EXPECT_EQ(*Cp1252::FirstUnencodable(wxString::FromUTF8("aéΩb")), wxUniChar(0x3A9));
}

// One file text and what must be read from it, shared by OlderLayouts and HeaderGlance. An empty
// optional means that the layout does not carry the setting, which is not the same as a zero or an
// empty string.
struct LayoutCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* Name;
    std::string Text;
    const char* Version;
    const char* Password;
    long Shut;
    long Erase;
    std::optional<long> FontSize;
    std::optional<wxString> AutoConnect;
    std::optional<long> Lag;
    std::vector<wxString> LoginIds;
    std::vector<SiteRecord> Sites;  // named ones, in file order
};

// Its time stamp and note are what the reader fills in where a layout stores neither: Oldest and
// FV100 write four records for the site and expect exactly this.
const SiteRecord kA{"Alpha", "https://a", "ann", "pa", "1000-01-01 00:00:00", "EmptyData", 0};

// The sites grow with the layouts: four records in Oldest and FV100, a note in FV101, a time stamp
// before the note in FV107, an access count after it in FV110. The variants below start from kA
// and change just the fields that are stored, so the others are expected at their defaults.
std::vector<LayoutCase> LayoutCases()
{
    const std::string end = Rec("LAST_RECORD");
    const std::string four = Rec("Alpha") + Rec("https://a") + Rec("ann") + Rec("pa");
    const std::string ts = "2020-05-06T07:08:09";
    SiteRecord stamped = kA;
    stamped.TimeStamp = ts;
    stamped.AdditionalData = "note";
    SiteRecord counted = stamped;
    counted.AccessCount = 7;
    SiteRecord noted = kA;
    noted.AdditionalData = "note";
    // The first site of FV108 has its last two records the other way round, EmptyData and then the
    // time, while the second has the time first. Both must read correctly, so the order has to be
    // settled for each site and not once for the file.
    SiteRecord swapped = kA;
    swapped.TimeStamp = ts;
    // The headers differ more. Oldest has no file version and puts its two numbers, as bare
    // four-digit fields, before the password. FV100 to FV107 put them after it, and FV107 adds
    // more bare fields of fixed width: 0009, NonAfficher (11 characters), 0014, OUI (3). From
    // FV108 on these are length-prefixed records. FV108 and FV109 hold an extra record, x here,
    // after the file version, and FV110 does not. FV109 brings the login ids behind a bare count,
    // and a repeated id is kept twice.
    return {
        {"Oldest",
         std::string("0022"
                     "1.000 2009-01-01 10:00"
                     "0120"
                     "0015") +
             Rec("pw") + four + end,
         "",
         "pw",
         120,
         15,
         {},
         {},
         {},
         {},
         {kA}},
        {"FV100",
         Rec("FV1.00") + Rec("1.00") + Rec("pw") +
             "0090"
             "0020" +
             four + end,
         "FV1.00",
         "pw",
         90,
         20,
         {},
         {},
         {},
         {},
         {kA}},
        {"FV101",
         Rec("FV1.01") + Rec("1.01") + Rec("pw") +
             "0090"
             "0020" +
             four + Rec("note") + end,
         "FV1.01",
         "pw",
         90,
         20,
         {},
         {},
         {},
         {},
         {noted}},
        {"FV107",
         Rec("FV1.07") + Rec("1.07") + Rec("pw") +
             "0090"
             "0020"
             "0009"
             "NonAfficher"
             "0014"
             "OUI" +
             four + Rec(ts) + Rec("note") + end,
         "FV1.07",
         "pw",
         90,
         20,
         14,
         wxString("OUI"),
         {},
         {},
         {stamped}},
        {"FV108",
         Rec("FV1.08") + Rec("x") + Rec("1.08") + Rec("pw") + Rec("90") + Rec("20") + Rec("9") +
             Rec("NonAfficher") + Rec("14") + Rec("OUI") + Rec("5") + four + Rec("EmptyData") +
             Rec(ts) + four + Rec(ts) + Rec("note") + end,
         "FV1.08",
         "pw",
         90,
         20,
         14,
         wxString("OUI"),
         5,
         {},
         {swapped, stamped}},
        {"FV109",
         Rec("FV1.09") + Rec("x") + Rec("1.09") + Rec("pw") + Rec("90") + Rec("20") + Rec("9") +
             Rec("OuiAfficher") + Rec("14") + Rec("NON") + Rec("5") + "0002" + Rec("me") +
             Rec("me") + four + Rec(ts) + Rec("note") + end,
         "FV1.09",
         "pw",
         90,
         20,
         14,
         wxString("NON"),
         5,
         {"me", "me"},
         {stamped}},
        {"FV110",
         Rec("FV1.10") + Rec("1.10") + Rec("pw") + Rec("90") + Rec("20") + Rec("9") +
             Rec("OuiAfficher") + Rec("14") + Rec("NON") + Rec("5") + "0000" + four + Rec(ts) +
             Rec("note") + Rec("7") + end,
         "FV1.10",
         "pw",
         90,
         20,
         14,
         wxString("NON"),
         5,
         {},
         {counted}},
    };
}

class OlderLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(OlderLayouts, ReadExactly)
{
    const LayoutCase& c = GetParam();
    const ParsedDataFile parsed = Parse(c.Text);
    ASSERT_EQ(parsed.Verdict, DataFileVerdict::Ok) << parsed.Reason;
    const DataFileHeader& h = parsed.Header;
    EXPECT_EQ(h.LoadedFileVersion, c.Version);
    EXPECT_EQ(h.ApplicationPassword, c.Password);
    EXPECT_EQ(h.SecondsToShutApplication, c.Shut);
    EXPECT_EQ(h.SecondsToErasePassword, c.Erase);
    EXPECT_EQ(h.FontSize, c.FontSize);
    EXPECT_EQ(h.AutoConnect, c.AutoConnect);
    EXPECT_EQ(h.SecondsShutoffLag, c.Lag);
    EXPECT_EQ(h.LoginIds, c.LoginIds);
    std::vector<SiteRecord> named;
    for (const auto& site : parsed.Sites) {
        // The end marker is read as one more site with an empty name, so nameless sites are left
        // out before counting.
        if (!site.WebSite.empty()) {
            named.push_back(site);
        }
    }
    ASSERT_EQ(named.size(), c.Sites.size());
    for (std::size_t i = 0; i < named.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(named[i].WebSite, c.Sites[i].WebSite);
        EXPECT_EQ(named[i].SiteUrl, c.Sites[i].SiteUrl);
        EXPECT_EQ(named[i].UserId, c.Sites[i].UserId);
        EXPECT_EQ(named[i].UserPassword, c.Sites[i].UserPassword);
        EXPECT_EQ(named[i].TimeStamp, c.Sites[i].TimeStamp);
        EXPECT_EQ(named[i].AdditionalData, c.Sites[i].AdditionalData);
        EXPECT_EQ(named[i].AccessCount, c.Sites[i].AccessCount);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, OlderLayouts, ::testing::ValuesIn(LayoutCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

// A long file's sites are decoded in parts, on several threads: read as the
// record-by-record parse reads them, the nameless site it ends with included.
TEST(DataFileReader, ReadsALongFileInPartsAsRecordByRecord)
{
    DataFileSnapshot s = WorkedExample();
    s.Sites.clear();
    for (int i = 0; i < 70001; ++i) {
        // i % 9999 == 5 leaves eight names empty, the first at 5 and the last at 69998, so an
        // empty name inside the list must not be taken for the end. Every third note has an
        // accented letter and a line feed. 1 + i % 9 stays within 1 to 9, which keeps the day in
        // the last field two digits wide.
        s.Sites.push_back({i % 9999 == 5 ? wxString() : wxString::Format("Site%06d", i),
                           wxString::Format("https://site%d.example", i), i % 2 ? "me" : "you",
                           wxString::Format("pw%d", i), "2026-01-01T10:00:00",
                           i % 3 ? wxString("EmptyData") : wxString::FromUTF8("caf\xC3\xA9\nline"),
                           i % 31, wxString::Format("dev=2026-01-0%dT10:00:00.000Z", 1 + i % 9)});
    }
    const PlainBytes text = BuildRecordText(s);
    const ParsedDataFile parsed = ParsePlaintext(text);
    ASSERT_EQ(parsed.Verdict, DataFileVerdict::Ok) << parsed.Reason;
    ASSERT_EQ(parsed.Changes, ChangesState::Read);
    ASSERT_EQ(parsed.Sites.size(), s.Sites.size() + 1);
    for (std::size_t i = 0; i < s.Sites.size(); ++i) {
        const SiteRecord& read = parsed.Sites[i];
        const SiteRecord& written = s.Sites[i];
        ASSERT_EQ(read.WebSite, written.WebSite) << i;
        ASSERT_EQ(read.SiteUrl, written.SiteUrl) << i;
        ASSERT_EQ(read.UserId, written.UserId) << i;
        ASSERT_EQ(read.UserPassword, written.UserPassword) << i;
        ASSERT_EQ(read.TimeStamp, written.TimeStamp) << i;
        ASSERT_EQ(read.AdditionalData, written.AdditionalData) << i;
        ASSERT_EQ(read.AccessCount, written.AccessCount) << i;
        ASSERT_EQ(read.Version, written.Version) << i;
    }
    // Where the end marker stands for a name: the last site's other fields, no count.
    const SiteRecord& end = parsed.Sites.back();
    EXPECT_EQ(end.WebSite, "");
    EXPECT_EQ(end.SiteUrl, s.Sites.back().SiteUrl);
    EXPECT_EQ(end.UserPassword, s.Sites.back().UserPassword);
    EXPECT_EQ(end.AdditionalData, s.Sites.back().AdditionalData);
    // The last site's own count is 70000 % 31 = 2, so a 0 here shows that the count is not carried
    // over with the other fields.
    EXPECT_EQ(end.AccessCount, 0);

    // The end marker inside a site is damage, in a long file as in a short one.
    DataFileSnapshot damaged = s;
    damaged.Sites[50000].UserPassword = "ppLAST_RECORp";  // the writer refuses the marker itself
    PlainBytes damagedText = BuildRecordText(damaged);
    const std::size_t at = damagedText.find("ppLAST_RECORp");
    ASSERT_NE(at, PlainBytes::npos);
    // Both strings have 13 characters, so the record's 0013 prefix and the position of everything
    // after it stay right. The marker is the one thing wrong, and the reason given must be that
    // and not a broken length.
    damagedText.replace(at, 13, "pLAST_RECORDp");
    const ParsedDataFile refused = ParsePlaintext(damagedText);
    EXPECT_EQ(refused.Verdict, DataFileVerdict::Damaged);
    EXPECT_EQ(refused.Reason, "the end marker comes inside a site");
}

// What a window shows before the password, from the file's first bytes: the
// header as the whole parse reads it, in every layout.
class HeaderGlance : public TempFolderTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(HeaderGlance, ReadsTheHeaderAsTheWholeParse)
{
    const LayoutCase& c = GetParam();
    // Sites past the bytes glanced at, as in a long file.
    std::string text = c.Text;
    const std::size_t end = text.rfind("0011LAST_RECORD");
    ASSERT_NE(end, std::string::npos);
    std::string more;
    while (more.size() < 2 * ClassicGlanceBytes) {
        more += Rec("more") + Rec("") + Rec("") + Rec("") + Rec("1000-01-01 00:00:00") +
                Rec("EmptyData") + Rec("0");
    }
    if (c.Version >= "FV1.10") {
        text.insert(end, more);
    }
    WriteBytes(File("Clavorium.ini"), Enciphered(text));
    const ParsedDataFile parsed = Parse(text);
    const std::optional<ClassicGlance> glance = GlanceAtClassicHeader(File("Clavorium.ini"));
    ASSERT_TRUE(glance.has_value());
    EXPECT_EQ(glance->FileSize, Enciphered(text).size());
    const DataFileHeader& h = glance->Header;
    EXPECT_EQ(h.LoadedFileVersion, parsed.Header.LoadedFileVersion);
    EXPECT_EQ(h.ApplicationPassword, c.Password);
    EXPECT_EQ(h.SecondsToShutApplication, c.Shut);
    EXPECT_EQ(h.FontSize, c.FontSize);
    EXPECT_EQ(h.AutoConnect, c.AutoConnect);
    EXPECT_EQ(h.SecondsShutoffLag, c.Lag);
    EXPECT_EQ(h.LoginIds, c.LoginIds);
}

INSTANTIATE_TEST_SUITE_P(Layouts, HeaderGlance, ::testing::ValuesIn(LayoutCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

// Anything the first bytes cannot tell is left to the whole read.
class HeaderGlanceAlone : public TempFolderTest {};

TEST_F(HeaderGlanceAlone, LeavesToTheWholeReadWhatTheFirstBytesCannotTell)
{
    const wxString path = File("Clavorium.ini");
    EXPECT_FALSE(GlanceAtClassicHeader(path).has_value());  // no file

    DataFileSnapshot many = WorkedExample();
    // 9000 stays below the 10000 that the writer refuses, and at 4 + 20 characters an id the list
    // alone takes 216000.
    many.LoginIds.assign(9000, wxString('i', 20));  // a header longer than the glance
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    WriteBytes(path, AsString(EncipherDataFile(many, context)));
    EXPECT_FALSE(GlanceAtClassicHeader(path).has_value());

    WriteBytes(path, Enciphered(Rec("FV9.99") + Rec("x")));  // a newer layout
    EXPECT_FALSE(GlanceAtClassicHeader(path).has_value());

    WriteBytes(path, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));  // no header at all
    EXPECT_FALSE(GlanceAtClassicHeader(path).has_value());

    // The name has to be free, or mkfifo fails. Opening a named pipe for reading normally blocks
    // until someone opens it for writing, and nobody does here, so a plain open would hang the
    // test.
    wxRemoveFile(path);
    ASSERT_EQ(mkfifo(path.fn_str(), 0600), 0);  // not waited on
    EXPECT_FALSE(GlanceAtClassicHeader(path).has_value());
}

struct RefusedCase {
    const char* Name;
    std::string Text;
    DataFileVerdict Verdict;
    const char* Reason;
};

// Offsets into the worked example: the record of SecondsToShutApplication
// starts at 43, the login id count at 101; the end marker's record is the
// last 15 characters.
std::vector<RefusedCase> RefusedCases()
{
    const std::string good = kWorkedExample;
    // Skips the version record 0006FV1.11, 10 characters, so that a case can put another in its
    // place.
    const std::string afterVersion = good.substr(10);
    const auto damaged = DataFileVerdict::Damaged;
    const auto newer = DataFileVerdict::Newer;
    // Most cases break the good text in one place. At 43 and 101 four digits become 00x3 and 00a1,
    // and the rest keeps its position. Cutting 15 characters takes off the marker's record, 4 +
    // 11. EndMarkerInsideASite cuts at 111, where the first site starts, and puts the marker where
    // the user id belongs. The writer's own version is FV1.11, so FV1.12 and FV2.00 are Newer,
    // while FV0.99 and the shorter FV1.1 are Damaged.
    return {
        {"NoVersion", Rec("hello") + afterVersion, damaged,
         "the header does not name a file version"},
        {"VersionPrefixNotDigits", "00x6" + good.substr(4), damaged,
         "the header does not name a file version"},
        {"VersionBeforeTheFirst", Rec("FV0.99") + afterVersion, damaged,
         "the header names an unknown file version"},
        {"VersionOfOtherShape", Rec("FV1.1") + afterVersion, damaged,
         "the header names an unknown file version"},
        {"NextMinorVersion", Rec("FV1.12") + afterVersion, newer,
         "the file was written by a newer version of the program"},
        {"NextMajorVersion", Rec("FV2.00") + afterVersion, newer,
         "the file was written by a newer version of the program"},
        {"PrefixNotDigits", good.substr(0, 43) + "00x3" + good.substr(47), damaged,
         "a length prefix is not a number"},
        {"RecordPastTheEnd", good.substr(0, good.size() - 15) + "0099LAST", damaged,
         "a record runs past the end of the file"},
        {"NoEndMarker", good.substr(0, good.size() - 15), damaged, "the end marker is missing"},
        {"CountNotDigits", good.substr(0, 101) + "00a1" + good.substr(105), damaged,
         "the login id count is not a number"},
        {"EndMarkerInTheHeader", good.substr(0, 43) + Rec("LAST_RECORD"), damaged,
         "the end marker comes inside the header"},
        {"EndMarkerInsideASite", good.substr(0, 111) + Rec("Shop") + Rec("") + Rec("LAST_RECORD"),
         damaged, "the end marker comes inside a site"},
        {"HeaderUsedUp", good.substr(0, 43), damaged, "the header is cut short"},
        {"RawNumberNotDigits",
         Rec("FV1.05") + Rec("1.05") + Rec("pw") + "00x0" + "0015" + Rec("LAST_RECORD"), damaged,
         "a header number is not a number"},
        {"RawFieldPastTheEnd", Rec("FV1.07") + Rec("1.07") + Rec("pw") + "0090", damaged,
         "the header is cut short"},
        {"OldestRawNumberNotDigits",
         "0022" + std::string("1.000 2009-01-01 10:00") + "01x0" + "0015" + Rec("pw") +
             Rec("LAST_RECORD"),
         damaged, "a header number is not a number"},
    };
}

// gtest finds this through the argument's namespace and prints a failing parameter with it;
// otherwise it would dump the struct's bytes.
void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.Name;
}

class RefusedFiles : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFiles, AreClassifiedWithTheirReason)
{
    const ParsedDataFile parsed = Parse(GetParam().Text);
    EXPECT_EQ(parsed.Verdict, GetParam().Verdict);
    EXPECT_EQ(parsed.Reason, GetParam().Reason);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedFiles, ::testing::ValuesIn(RefusedCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(DataFileReader, ReadsTheGoodFileAndRefusesOtherKeysAndEmptyFiles)
{
    EXPECT_EQ(Parse(kWorkedExample).Verdict, DataFileVerdict::Ok);

    BlowfishContext other;
    BlowfishInit(other, 0, 0, "another!");
    // With another key the text deciphers to noise, and that has to end in a verdict like other
    // damage, not in an exception.
    EXPECT_EQ(
        ParseDataFileText(DecipherDataFile(AsPlain(Enciphered(kWorkedExample)), other)).Verdict,
        DataFileVerdict::Damaged);
    const ParsedDataFile empty = ParseDataFileText(DecipherDataFile("", other));
    EXPECT_EQ(empty.Verdict, DataFileVerdict::Empty);
    EXPECT_EQ(empty.Reason, "the file is empty or cannot be read");
}

TEST(DataFileReader, LeavesATrailingPartialBlockAndStillReads)
{
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    // The file is 200 enciphered bytes and 3 more. The 3 make no block and cannot be deciphered,
    // and the records before them must read as usual.
    const ParsedDataFile parsed =
        ParseDataFileText(DecipherDataFile(AsPlain(Enciphered(kWorkedExample) + "abc"), context));
    EXPECT_EQ(parsed.Verdict, DataFileVerdict::Ok);
    EXPECT_EQ(parsed.Sites.front().WebSite, "Shop");
}

// Reading stops at the first character that is not a digit, and no digits at all give 0, so the
// result does not tell a real zero from bad text. FileVersionNumber turns FV1.08 into 1 * 100 + 8
// = 108, a number that versions can be compared by.
TEST(ParseDecimalText, ReadsAsTheDatabaseDoes)
{
    EXPECT_EQ(ParseDecimal("0120"), 120);
    EXPECT_EQ(ParseDecimal("12a"), 12);
    EXPECT_EQ(ParseDecimal("abc"), 0);
    EXPECT_EQ(ParseDecimal(""), 0);
    EXPECT_EQ(FileVersionNumber("FV1.08"), 108);
}

class AtomicWrite : public TempFolderTest {};

TEST_F(AtomicWrite, ReplacesTheFileWholeWithPrivatePermissions)
{
    const wxString path = File("Clavorium.ini");
    WriteFileAtomically(path, "old");
    WriteFileAtomically(path, "new contents");
    EXPECT_EQ(ReadBytes(path), "new contents");
    struct stat info {};
    ASSERT_EQ(stat(path.fn_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(Entries(), 1u);  // no temporary left
}

TEST_F(AtomicWrite, AFailureLeavesNothingBehind)
{
    const wxString blocked = File("Clavorium.ini");
    ASSERT_TRUE(wxMkdir(blocked));  // a folder where the file should go
    // A file cannot be renamed over a folder, so a writer that fills a temporary file first would
    // fail at its last step and still has to remove it.
    EXPECT_THROW(WriteFileAtomically(blocked, "data"), DataFileError);
    EXPECT_THROW(WriteFileAtomically(File("missing/Clavorium.ini"), "data"), DataFileError);
    EXPECT_EQ(Entries(), 1u);
}

struct LinkCase {
    const char* Name;
    std::vector<std::pair<const char*, std::string>> Links;  // name, target ("@" = folder)
    bool TargetExists;
};

void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.Name;
}

class SaveThroughALink : public TempFolderTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SaveThroughALink, ReplacesTheTargetAndKeepsTheLink)
{
    ASSERT_TRUE(wxMkdir(File("real")));
    const wxString target = File("real/Vault.ini");
    if (GetParam().TargetExists) {
        WriteBytes(target, "old");
    }
    // A relative target counts from the folder that the link lies in: real/hop pointing to
    // Vault.ini means real/Vault.ini, not a file beside Clavorium.ini. It is therefore passed to
    // symlink as written.
    for (const auto& [name, to] : GetParam().Links) {
        std::string resolved = to;
        if (resolved.front() == '@') {
            resolved = Folder.ToStdString() + resolved.substr(1);
        }
        ASSERT_EQ(symlink(resolved.c_str(), File(name).fn_str()), 0);
    }
    const wxString link = File("Clavorium.ini");

    WriteFileAtomically(link, "new contents");

    struct stat info {};
    // lstat looks at the link itself; stat would follow it and could never report a link.
    ASSERT_EQ(lstat(link.fn_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(ReadBytes(target), "new contents");
    wxArrayString beside;
    wxDir::GetAllFiles(File("real"), &beside, "", wxDIR_FILES | wxDIR_HIDDEN);
    for (const auto& file : beside) {
        EXPECT_FALSE(file.Contains("Vault.ini.")) << file;  // no temporary left
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, SaveThroughALink,
    ::testing::Values(LinkCase{"Relative", {{"Clavorium.ini", "real/Vault.ini"}}, true},
                      LinkCase{"Absolute", {{"Clavorium.ini", "@/real/Vault.ini"}}, true},
                      LinkCase{
                          "Chain", {{"hop", "real/Vault.ini"}, {"Clavorium.ini", "hop"}}, true},
                      LinkCase{"RelativeInsideTheTarget",
                               {{"real/hop", "Vault.ini"}, {"Clavorium.ini", "real/hop"}},
                               true},
                      LinkCase{"Dangling", {{"Clavorium.ini", "real/Vault.ini"}}, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(AtomicWrite, ALinkLoopIsRefusedAndNothingIsWritten)
{
    // The link points to itself, so following it has no end, and the writer has to give up with an
    // error.
    ASSERT_EQ(symlink("Clavorium.ini", File("Clavorium.ini").fn_str()), 0);
    EXPECT_THROW(WriteFileAtomically(File("Clavorium.ini"), "data"), DataFileError);
    EXPECT_EQ(Entries(), 1u);
}

}  // namespace
