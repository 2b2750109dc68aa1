/*
 * Tests the steps that turn CSV records into an ImportPlan: finding the layout from a header,
 * fitting a row to it, making an import row from its fields, and weighing the rows against the
 * kept sites. Most tests are tables of cases, with small builders for sites and rows whose
 * defaults are chosen so that a case spells out only what matters to it. The last test reads one
 * long generated CSV with one thread and with two, and demands the same rows, counts and
 * unterminated state from both.
 */
#include "ImportPlan.h"

#include <gtest/gtest.h>

#include <wx/arrstr.h>

#include <limits>
#include <optional>
#include <random>
#include <string>

namespace {

// Three stamps in rising order. Kept sites carry kNow unless told otherwise, so a row with kOld is
// older than they are and one with kNew is later.
const char* const kOld = "2026-01-01T10:00:00";
const char* const kNow = "2026-06-01T10:00:00";
const char* const kNew = "2026-12-01T10:00:00";

// Address, password and note all differ from those Row gives, so a row counts as changed content
// unless a case copies these values. The access count of 7 is what the merging test looks for
// after an update.
SiteRecord Kept(const char* name, const char* stamp = kNow)
{
    return {name, "https://kept", "bob", "kept pw", stamp, "EmptyData", 7};
}

// The login id is the same "bob" as in Kept, so a row with a kept name means the same account and
// is merged, not renamed. HasStamp keeps its default here; Account sets it explicitly.
ImportRow Row(std::size_t row, const char* name, const char* stamp, const char* password = "new")
{
    ImportRow r;
    r.Row = row;
    r.Site = {name, "https://new", "bob", password, stamp, "note", 0};
    return r;
}

// Joins name and password so that one string shows both whose spelling of the name stayed and
// whose content won: a later row "sHOP" on the kept "Shop" gives "Shop/new".
std::vector<wxString> Names(const std::vector<SiteRecord>& sites)
{
    std::vector<wxString> names;
    for (const auto& s : sites) {
        names.push_back(s.WebSite + "/" + s.UserPassword);
    }
    return names;
}

struct MergeCase {
    const char* Name;
    std::vector<ImportRow> Rows;
    std::vector<wxString> Added;    // name/password
    std::vector<wxString> Updated;  // name/password
    // Holds row numbers of the file, not positions in Rows: the first row of a case is usually 2.
    std::vector<std::size_t> Unchanged;
    // Each pair is the row that lost, then the row that beat it: {4, 2} means row 4 gave way to
    // row 2.
    std::vector<std::pair<std::size_t, std::size_t>> Superseded;
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it a failure would
// show the bytes of the struct.
void PrintTo(const MergeCase& c, std::ostream* out)
{
    *out << c.Name;
}

class Merging : public ::testing::TestWithParam<MergeCase> {};

TEST_P(Merging, FollowsTheSynchronisationRule)
{
    const std::vector<SiteRecord> kept = {Kept("Shop"), Kept("Bank")};
    const ImportPlan plan = PlanImport(kept, {"ann"}, GetParam().Rows);
    EXPECT_EQ(Names(plan.Added), GetParam().Added);
    EXPECT_EQ(Names(plan.Updated), GetParam().Updated);
    EXPECT_EQ(plan.Unchanged, GetParam().Unchanged);
    std::vector<std::pair<std::size_t, std::size_t>> superseded;
    for (const auto& s : plan.SupersededRows) {
        superseded.emplace_back(s.Row, s.ByRow);
    }
    EXPECT_EQ(superseded, GetParam().Superseded);
    EXPECT_TRUE(plan.SkippedRows.empty());
    for (const auto& site : plan.Updated) {
        EXPECT_EQ(site.AccessCount, 7);  // the kept site's count stays
    }
}

// A row replaces a kept site only with a strictly later stamp, and an equal one changes nothing.
// Within one file the later stamp wins too, and on a tie the earlier row stays: row 4 has the
// stamp of row 2 and still loses. In the last case only the winner, row 5, is weighed against the
// kept site, so row 2 is superseded by it and not listed as unchanged.
INSTANTIATE_TEST_SUITE_P(
    Rule, Merging,
    ::testing::Values(
        MergeCase{"NewNameAdded", {Row(2, "Mail", kOld)}, {"Mail/new"}, {}, {}, {}},
        MergeCase{"OlderRowKeepsTheSite", {Row(2, "Shop", kOld)}, {}, {}, {2}, {}},
        MergeCase{"EqualStampKeepsTheSite", {Row(2, "Shop", kNow)}, {}, {}, {2}, {}},
        MergeCase{"LaterRowReplacesIt", {Row(2, "Shop", kNew)}, {}, {"Shop/new"}, {}, {}},
        MergeCase{
            "NameIgnoringCaseKeepsTheKeptName", {Row(2, "sHOP", kNew)}, {}, {"Shop/new"}, {}, {}},
        MergeCase{"LaterRowWithTheSameContentChangesNothing",
                  {[] {
                      // Takes over each content field of the kept "Bank", leaving the later stamp
                      // as the only difference, which alone is no reason for an update.
                      ImportRow r = Row(2, "Bank", kNew);
                      r.Site.SiteUrl = "https://kept";
                      r.Site.UserId = "bob";
                      r.Site.UserPassword = "kept pw";
                      r.Site.AdditionalData = "EmptyData";
                      return r;
                  }()},
                  {},
                  {},
                  {2},
                  {}},
        MergeCase{"InOneFileTheLaterStampWins",
                  {Row(2, "Mail", kNew, "second"), Row(3, "mail", kOld, "first"),
                   Row(4, "MAIL", kNew, "tie")},
                  {"Mail/second"},
                  {},
                  {},
                  {{3, 2}, {4, 2}}},
        MergeCase{"InOneFileALaterRowTakesOver",
                  {Row(2, "Shop", kOld, "a"), Row(5, "shop", kNew, "b")},
                  {},
                  {"Shop/b"},
                  {},
                  {{2, 5}}}),
    [](const auto& info) { return std::string(info.param.Name); });

// The stamp text is kNew, later than that of KeptAccount, so a stamped row with other content
// replaces the kept one.
ImportRow Account(std::size_t row, const char* name, const char* login, bool stamped = true,
                  const char* password = "new")
{
    ImportRow r = Row(row, name, kNew, password);
    r.Site.UserId = login;
    // Only the flag changes, and the stamp text stays kNew. A case without a stamp therefore shows
    // that the flag decides, not how late the text looks.
    r.HasStamp = stamped;
    return r;
}

// Shares address and note with the rows of Account, so with the same login id the password alone
// decides whether the content differs. Passing "kept pw" to Account makes it equal.
SiteRecord KeptAccount(const char* name, const char* login)
{
    return {name, "https://new", login, "kept pw", kNow, "note", 3};
}

std::vector<std::size_t> RowsOf(const std::vector<ImportPlan::RowNote>& notes)
{
    std::vector<std::size_t> rows;
    for (const auto& note : notes) {
        rows.push_back(note.Row);
    }
    return rows;
}

// The last three lists hold row numbers, and one row can be in two of them: a renamed row whose
// account was already kept under the new name is both renamed and unchanged.
struct AccountCase {
    const char* Name;
    std::vector<SiteRecord> Kept;
    std::vector<ImportRow> Rows;
    // Lets a row without a stamp replace a kept site with other content, which would otherwise be
    // reported as a conflict and left alone.
    bool PreferImport;
    std::vector<wxString> Added;  // name/password
    std::vector<wxString> Updated;
    std::vector<std::size_t> Renamed;
    std::vector<std::size_t> Conflicts;
    std::vector<std::size_t> Unchanged;
};

void PrintTo(const AccountCase& c, std::ostream* out)
{
    *out << c.Name;
}

class Accounts : public ::testing::TestWithParam<AccountCase> {};

TEST_P(Accounts, NoneIsLostAndRowsWithoutStampReplaceNothingUnasked)
{
    const AccountCase& c = GetParam();
    ImportOptions options;
    options.PreferImport = c.PreferImport;
    const ImportPlan plan = PlanImport(c.Kept, {"bob"}, c.Rows, options);
    EXPECT_EQ(Names(plan.Added), c.Added);
    EXPECT_EQ(Names(plan.Updated), c.Updated);
    EXPECT_EQ(RowsOf(plan.RenamedRows), c.Renamed);
    EXPECT_EQ(RowsOf(plan.ConflictRows), c.Conflicts);
    EXPECT_EQ(plan.Unchanged, c.Unchanged);
    EXPECT_TRUE(plan.SkippedRows.empty());
    // One renamed or conflicting row is enough to make a plan not clean, while unchanged rows do
    // not count against it.
    EXPECT_EQ(plan.Clean(), c.Renamed.empty() && c.Conflicts.empty());
}

// A name held by another login id gets the row's own id in brackets, and a number from 2 if that
// name is taken by a third account: "Shop", then "Shop (carol)", then "Shop (carol) 2". If "Shop
// (carol)" already belongs to carol, the row is matched to it, so importing the same file again
// adds no further copy. The row keeps its own spelling when renamed, as "MAIL (bob)" shows.
INSTANTIATE_TEST_SUITE_P(
    Rule, Accounts,
    ::testing::Values(AccountCase{"AnotherLoginAtAKeptSite",
                                  {KeptAccount("Shop", "bob")},
                                  {Account(2, "shop", "carol")},
                                  false,
                                  {"shop (carol)/new"},
                                  {},
                                  {2},
                                  {},
                                  {}},
                      AccountCase{"TwoAccountsInOneFile",
                                  {},
                                  {Account(2, "Mail", "ann"), Account(3, "MAIL", "bob"),
                                   Account(4, "mail", "ann", true, "again")},
                                  false,
                                  {"Mail/new", "MAIL (bob)/new"},
                                  {},
                                  {3},
                                  {},
                                  {}},
                      AccountCase{"RenamedNameTakenByAThirdAccount",
                                  {KeptAccount("Shop", "bob"), KeptAccount("Shop (carol)", "dan")},
                                  {Account(2, "Shop", "carol")},
                                  false,
                                  {"Shop (carol) 2/new"},
                                  {},
                                  {2},
                                  {},
                                  {}},
                      AccountCase{
                          "RenamedSiteFoundAgain",
                          {KeptAccount("Shop", "bob"), KeptAccount("Shop (carol)", "carol")},
                          {Account(2, "Shop", "carol", false, "kept pw")},
                          false,
                          {},
                          {},
                          {2},
                          {},
                          {2}},
                      AccountCase{"NoStampDifferentContentIsAConflict",
                                  {KeptAccount("Shop", "bob")},
                                  {Account(2, "Shop", "bob", false)},
                                  false,
                                  {},
                                  {},
                                  {},
                                  {2},
                                  {}},
                      AccountCase{"NoStampPreferredReplaces",
                                  {KeptAccount("Shop", "bob")},
                                  {Account(2, "Shop", "bob", false)},
                                  true,
                                  {},
                                  {"Shop/new"},
                                  {},
                                  {},
                                  {}},
                      AccountCase{"NoStampSameContentIsUnchanged",
                                  {KeptAccount("Shop", "bob")},
                                  {[] {
                                      // Without a stamp, equal content still counts as unchanged;
                                      // only a difference would make it a conflict.
                                      ImportRow r = Account(2, "Shop", "bob", false, "kept pw");
                                      r.Site.SiteUrl = "https://new";
                                      return r;
                                  }()},
                                  false,
                                  {},
                                  {},
                                  {},
                                  {},
                                  {2}},
                      AccountCase{"StampedRowFollowsTheMergeRule",
                                  {KeptAccount("Shop", "bob")},
                                  {Account(2, "Shop", "bob", true)},
                                  false,
                                  {},
                                  {"Shop/new"},
                                  {},
                                  {},
                                  {}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Shares its suite name with the parameterised test below without a clash, as that one runs under
// the prefix "Rows/".
TEST(MakingRows, KeepsTheFieldsWithoutAColumnAsLabelledLines)
{
    FormatRow read = MakeFormatRow("Shop", "", "me", "pw", "line1\nline2");
    // A label is put before its value with a colon, while a value without a label goes in as it
    // stands, line breaks included.
    read.Extras = {{"TOTP", "seed"}, {"", "PIN: 1\nDoor: 2"}};
    EXPECT_EQ(MakeImportRow(2, read, kNow).Site.AdditionalData,
              "line1\nline2\nTOTP: seed\nPIN: 1\nDoor: 2");
    // With no notes the first extra starts the text, with no empty line before it.
    read.Notes.clear();
    EXPECT_EQ(MakeImportRow(2, read, kNow).Site.AdditionalData, "TOTP: seed\nPIN: 1\nDoor: 2");
    // With neither notes nor extras the field gets the marker "EmptyData" instead of staying
    // empty.
    read.Extras.clear();
    const ImportRow bare = MakeImportRow(2, read, kNow);
    EXPECT_EQ(bare.Site.AdditionalData, "EmptyData");
    // The time handed in fills TimeStamp although the file gave none, so HasStamp is the only way
    // to tell it from a stamp that was read.
    EXPECT_FALSE(bare.HasStamp);
    EXPECT_EQ(bare.Site.TimeStamp, kNow);
}

// The list of login ids only offers ids for reuse: a full one loses no site.
TEST(Merging, SkipsRowsWithAProblemAndLeavesNewLoginIdsOffAFullList)
{
    std::vector<wxString> ids;
    // Leaves room for exactly one more id. "bob" from row 4 takes it, "carol" and "dave" are left
    // off and counted, and "id5" is already listed, so it needs no place.
    for (int i = 0; i < 9998; ++i) {
        ids.push_back(wxString::Format("id%d", i));
    }
    ImportRow bad = Row(2, "Bad", kNew);
    bad.Problem = "no password";
    ImportRow third = Row(5, "Third", kNew);
    third.Site.UserId = "carol";
    ImportRow fourth = Row(6, "Fourth", kNew);
    fourth.Site.UserId = "dave";
    ImportRow known = Row(7, "Known", kNew);
    known.Site.UserId = "id5";
    // A row that is not a login is only counted: it is neither added nor listed among the skipped
    // rows.
    ImportRow other = Row(8, "Other", kNew);
    other.NotALogin = true;
    const ImportPlan plan =
        PlanImport({}, ids, {bad, Row(4, "Second", kNew), third, fourth, known, other});
    // The rows of "carol" and "dave" are added in full although their ids found no place in the
    // list.
    EXPECT_EQ(Names(plan.Added),
              (std::vector<wxString>{"Second/new", "Third/new", "Fourth/new", "Known/new"}));
    EXPECT_EQ(plan.NewLoginIds, std::vector<wxString>{"bob"});
    EXPECT_EQ(plan.LoginIdsLeftOff, 2u);
    ASSERT_EQ(plan.SkippedRows.size(), 1u);
    EXPECT_EQ(plan.SkippedRows[0].Row, 2u);
    EXPECT_EQ(plan.SkippedRows[0].Reason, "no password");
    EXPECT_EQ(plan.NotLogins, 1u);
}

// A row measured against its header: the missing trailing fields of a shorter
// one are read as empty, as long as it reaches every required column.
struct FitCase {
    const char* Name;
    const char* Header;
    // How many fields the row has; the test fills each with "x".
    std::size_t Fields;
    // Empty when the row can be read, padded or not.
    const char* Problem;
    bool Padded;
};

void PrintTo(const FitCase& c, std::ostream* out)
{
    *out << c.Name;
}

class RowsAgainstTheirHeader : public ::testing::TestWithParam<FitCase> {};

TEST_P(RowsAgainstTheirHeader, AreReadPaddedOrRefused)
{
    // The escape character of 0 turns off wxSplit's default backslash escape, so the header is cut
    // at each comma.
    const wxArrayString cells = wxSplit(GetParam().Header, ',', '\0');
    const std::vector<wxString> header(cells.begin(), cells.end());
    const std::optional<ColumnMap> map = DetectCsvFormat(header);
    ASSERT_TRUE(map);
    std::vector<std::string> fields(GetParam().Fields, "x");
    // Works on the fields in place: a short but acceptable row comes back filled up to the
    // header's length.
    const RowFit fit = FitRowToHeader(*map, fields);
    EXPECT_EQ(fit.Problem, GetParam().Problem);
    EXPECT_EQ(fit.Padded, GetParam().Padded);
    if (fit.Problem.empty()) {
        ASSERT_EQ(fields.size(), header.size());
        // Tells padding from content: an added field is empty, while a row that was already
        // complete still ends in its "x".
        EXPECT_EQ(fields.back(), GetParam().Padded ? "" : "x");
    }
}

const char* const kChrome = "name,url,username,password,note";
const char* const kBitwarden =
    "folder,favorite,type,name,notes,fields,reprompt,login_uri,"
    "login_username,login_password,login_totp";

// The password is the last column a row must reach. It is fourth of five in the Chrome header, so
// 4 fields are padded and 3 refused; in Bitwarden's it is tenth of eleven, so 10 are padded and 9
// refused. A row longer than its header is refused, not cut.
INSTANTIATE_TEST_SUITE_P(Fields, RowsAgainstTheirHeader,
                         ::testing::Values(FitCase{"AsManyAsTheHeader", kChrome, 5, "", false},
                                           FitCase{"TrailingNoteLeftOut", kChrome, 4, "", true},
                                           FitCase{"PasswordLeftOut", kChrome, 3,
                                                   "the row has 3 fields, the header 5", false},
                                           FitCase{"OneTooMany", kChrome, 6,
                                                   "the row has 6 fields, the header 5", false},
                                           FitCase{"BitwardenWithoutItsTotp", kBitwarden, 10, "",
                                                   true},
                                           FitCase{"BitwardenWithoutItsPassword", kBitwarden, 9,
                                                   "the row has 9 fields, the header 11", false}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct RowCase {
    const char* Name;
    FormatRow Read;
    const char* Problem;
    // Compared for refused rows as well, since a row with a problem still carries its site name,
    // or an empty one if none could be found.
    const char* SiteName;
};

void PrintTo(const RowCase& c, std::ostream* out)
{
    *out << c.Name;
}

class MakingRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(MakingRows, CompletesOrRefusesWithoutQuotingContent)
{
    const ImportRow row = MakeImportRow(9, GetParam().Read, "2026-12-15T10:00:00");
    EXPECT_EQ(row.Row, 9u);
    EXPECT_EQ(row.Problem, GetParam().Problem);
    EXPECT_EQ(row.Site.WebSite, wxString::FromUTF8(GetParam().SiteName));
    // A problem text may name the field at fault but must not repeat what it holds. The secret in
    // the cases contains "s3cret", so a message quoting it would be caught here.
    EXPECT_EQ(row.Problem.find("s3cret"), std::string::npos);
}

// Decodes as UTF-8 explicitly, because wxString's implicit conversion from char* goes by the
// current locale and could garble the accents and the euro sign.
FormatRow Read(const char* name, const char* url, const char* login, const char* password,
               const char* notes = "")
{
    return MakeFormatRow(wxString::FromUTF8(name), wxString::FromUTF8(url),
                         wxString::FromUTF8(login), wxString::FromUTF8(password),
                         wxString::FromUTF8(notes));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MakingRows,
    ::testing::Values(
        RowCase{"Complete", Read("Shop", "https://s", "me", "s3cret"), "", "Shop"},
        RowCase{"HostWhenNoTitle",
                Read("", "https://www.shop.example:8443/login?x", "me", "s3cret"), "",
                "shop.example"},
        RowCase{"NoName", Read("", "", "me", "s3cret"), "no site name", ""},
        RowCase{"NoLoginId", Read("Shop", "", "", "s3cret"), "no login id", "Shop"},
        RowCase{"NoPassword", Read("Shop", "", "me", ""), "no password", "Shop"},
        RowCase{"EuroAndAccentsFit", Read("Caf\xC3\xA9 \xE2\x82\xAC", "", "me", "s3cret"), "",
                "Caf\xC3\xA9 \xE2\x82\xAC"},
        RowCase{"CharacterOutsideTheCodePage", Read("Shop", "", "me", "s3cret\xE2\x9C\x93"),
                "a character of the password cannot be stored", "Shop"},
        RowCase{"ReservedText", Read("Shop", "", "me", "s3cret", "LAST_RECORD"),
                "the note holds the reserved text LAST_RECORD", "Shop"},
        RowCase{"TooLong", MakeFormatRow("Shop", wxString('u', 10000), "me", "s3cret", ""),
                "the address is longer than 9999 characters", "Shop"},
        RowCase{"FieldsKeptBeyondTheNoteLimit",
                [] {
                    // The note alone would fit. With a line break and "TOTP: s3cretseed" it comes
                    // to 9990 + 1 + 16 = 10007 characters, so the limit has to be checked on the
                    // joined text.
                    FormatRow read = MakeFormatRow("Shop", "", "me", "s3cret", wxString('n', 9990));
                    read.Extras.emplace_back("TOTP", "s3cretseed");
                    return read;
                }(),
                "the note and the fields kept in it are longer than 9999 characters", "Shop"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

namespace {

// A long export with what makes CSV hard to split: quoted line breaks and
// quotes, blank lines, short, long and broken rows.
std::string LongCsv(std::mt19937& random, std::size_t bytes)
{
    std::string csv = "name,url,username,password,note\n";
    // The size is tested before each row, so the text ends with a whole row at or just past the
    // wanted length. The counter goes into the names to make rows distinguishable.
    for (int i = 0; csv.size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        // The five awkward kinds come up about once in eight rows each, and the remaining three
        // values give ordinary rows.
        switch (random() % 8) {
            case 0:
                // One record over three lines, with both kinds of line break and doubled quotes
                // inside the quoted note. A line break is thus no proof that a record ends there.
                csv += "shop" + n + ",https://shop" + n + ".example,ann,pw" + n +
                       ",\"two\nlines, \"\"quoted\"\"\r\nthree\"\n";
                break;
            case 1:
                csv += "\n";  // a blank line: counted, no record
                break;
            case 2:
                csv += "short" + n + ",https://s.example,bob,pw\n";  // the note is missing
                break;
            case 3:
                // Six fields under a header of five, so the row does not fit and has to be
                // reported.
                csv += "long" + n + ",u,bob,pw,note,extra\n";
                break;
            case 4:
                // A quote in the middle of a field that did not start with one.
                csv += "bad\"quote" + n + ",u,bob,pw,\n";
                break;
            default:
                csv += "site" + n + ",https://www.site" + n + ".example/login,user" + n +
                       "@example.org,Zq8!-" + n + ",\n";
        }
    }
    return csv;
}

// Gathers everything a reading reports, so that two readings of the same text can be compared part
// by part.
struct RowsRead {
    std::vector<ImportRow> Rows;
    std::size_t ShortRows = 0;
    bool Unterminated = false;
    std::size_t UnterminatedRow = 0;
};

// The header has to be taken from the reader first, since it gives the column map and leaves the
// reader at the first data row. The unterminated state is asked for last, once ReadRows has gone
// through the rest.
RowsRead ReadCsv(const std::string& csv, std::size_t twoThreadsFrom)
{
    CsvReader reader(csv);
    CsvRecord header;
    EXPECT_TRUE(reader.Next(header));
    const std::optional<ColumnMap> map = DetectCsvFormat(Decoded(header.Fields));
    EXPECT_TRUE(map);
    RowsRead read;
    read.Rows = ReadRows(reader, *map, "2026-12-16T10:00:00", read.ShortRows, twoThreadsFrom);
    read.Unterminated = reader.Unterminated();
    read.UnterminatedRow = reader.UnterminatedRow();
    return read;
}

}  // namespace

TEST(ReadingRows, TwoThreadsReadWhatOneReads)
{
    // A fresh seed on each run varies the mix of rows. The trace prints it with a failure, and
    // putting that number here builds the same text again, as the standard fixes the sequence of
    // mt19937.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    const std::string whole = LongCsv(random, 3 << 20);
    for (const bool cutInAQuote : {false, true}) {
        SCOPED_TRACE(cutInAQuote ? "a quote left open at the end" : "whole");
        // The open quote is in the very last row, so the fault lies at the far end of the text and
        // must be reported with the same row number in both readings.
        const std::string csv = cutInAQuote ? whole + "last,u,ann,pw,\"never closed\n" : whole;
        // A threshold no text can reach keeps this reading on one thread, as the standard to
        // measure the other against.
        const RowsRead one = ReadCsv(csv, std::numeric_limits<std::size_t>::max());
        // The text is at least 3 MiB, well above this threshold of 1 MiB.
        const RowsRead two = ReadCsv(csv, 1 << 20);
        // Has to stop the test on a mismatch, because the loop indexes both lists by the size of
        // the first.
        ASSERT_EQ(two.Rows.size(), one.Rows.size());
        for (std::size_t i = 0; i < one.Rows.size(); ++i) {
            const ImportRow& a = one.Rows[i];
            const ImportRow& b = two.Rows[i];
            // Blank lines count towards the row number but give no record, so numbers run ahead of
            // the index and must agree separately. Stopping at the first difference avoids a
            // failure for each row after it.
            ASSERT_EQ(b.Row, a.Row) << "at " << i;
            ASSERT_EQ(b.Problem, a.Problem) << "row " << a.Row;
            ASSERT_TRUE(b.Site.WebSite == a.Site.WebSite && b.Site.SiteUrl == a.Site.SiteUrl &&
                        b.Site.UserId == a.Site.UserId &&
                        b.Site.UserPassword == a.Site.UserPassword &&
                        b.Site.AdditionalData == a.Site.AdditionalData &&
                        b.Site.TimeStamp == a.Site.TimeStamp)
                << "row " << a.Row;
        }
        // Makes sure that short rows did occur; otherwise the comparison of the two counts could
        // pass as 0 against 0.
        EXPECT_GT(one.ShortRows, 0u);
        EXPECT_EQ(two.ShortRows, one.ShortRows);
        // Checked against the known answer as well as against the other reading, so both being
        // wrong in the same way would not pass.
        EXPECT_EQ(two.Unterminated, cutInAQuote);
        EXPECT_EQ(two.Unterminated, one.Unterminated);
        EXPECT_EQ(two.UnterminatedRow, one.UnterminatedRow);
    }
}
