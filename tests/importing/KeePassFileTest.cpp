// Entries of a KeePass file as import rows, and sites as entries.
#include "ApplyImport.h"
#include "DataFile.h"
#include "KeePassFile.h"
#include "Moments.h"
#include "OneTimeCode.h"

#include <gtest/gtest.h>

namespace {

// Checks the conversions between KeePass entries and this program's site records in both
// directions. A table of field sets goes through EntryOneTimeCode; KeePassRows then turns whole
// entries, history included, into import rows, and KeePassDatabase turns sites back into entries.
// The last tests carry rows on through PlanImport and ApplyImport into a WorkingDatabase and read
// the result from EarlierVersions. Lists of earlier values are expected newest first, and
// EntryWithLongHistory supplies the history that several of these tests share.
struct CodeCase {
    const char* Name;
    std::vector<std::pair<const char*, const char*>> Fields;
    const char* Expected;
};

// Settings equal to the usual 30 seconds and 6 digits leave only the bare secret, so "30;6" adds
// nothing, while "45;7" gives a URI with digits=7 and period=45. The older settings text names the
// period first, the URI the digits first. A secret typed in lower case with spaces comes out in
// upper case without them.
const CodeCase kCodes[] = {
    {"KeePassXcOtp",
     {{"otp", "otpauth://totp/x?secret=JBFHX9CSUMMI2IFV"}},
     "otpauth://totp/x?secret=JBFHX9CSUMMI2IFV"},
    {"KeePassTimeOtpDefaults",
     {{"TimeOtp-Secret-Base32", "jbsw y3dp ehpk 3pxp"}},
     "JBFHX9CSUMMI2IFV"},
    {"KeePassTimeOtpSettings",
     {{"TimeOtp-Secret-Base32", "JBFHX9CSUMMI2IFV"},
      {"TimeOtp-Length", "8"},
      {"TimeOtp-Period", "60"},
      {"TimeOtp-Algorithm", "HMAC-SHA-256"}},
     "otpauth://totp/?secret=JBFHX9CSUMMI2IFV&digits=8&period=60&algorithm=SHA256"},
    {"OlderTotpSeed",
     {{"TOTP Seed", "JBFHX9CSUMMI2IFV"}, {"TOTP Settings", "30;6"}},
     "JBFHX9CSUMMI2IFV"},
    {"OlderTotpSeedOtherSettings",
     {{"TOTP Seed", "JBFHX9CSUMMI2IFV"}, {"TOTP Settings", "45;7"}},
     "otpauth://totp/?secret=JBFHX9CSUMMI2IFV&digits=7&period=45"},
    {"None", {{"PIN", "1234"}}, ""},
};

class EntryCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(EntryCode, IsReadAsTheProgramsKeepIt)
{
    Kdbx::Entry entry;
    for (const auto& [key, value] : GetParam().Fields) {
        entry.Fields.emplace_back(key, value);
    }
    const wxString code = EntryOneTimeCode(entry);
    EXPECT_EQ(code, GetParam().Expected);
    // An entry without a code gives an empty text, as the PIN case does. Whatever else comes out,
    // bare secret or URI, has to be readable by the program's own code reader.
    if (!code.empty()) {
        EXPECT_TRUE(ReadOneTimeCodeKey(code).Key.has_value()) << code;
    }
}

// The Name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Each, EntryCode, ::testing::ValuesIn(kCodes),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(KeePassRows, KeepEveryFieldButTheCodesOwnInTheAdditionalData)
{
    Kdbx::Database database;
    Kdbx::Entry& e = database.Entries.emplace_back();
    e.Title = "Bank";
    e.UserName = "ann";
    e.Password = "pw";
    e.Url = "https://bank.example";
    e.Notes = "note";
    e.Group = "Root/Money";
    // The secret and the period belong to the code and must not show up as fields of their own.
    // The period of 30 is the default, so it leaves no trace at all; PIN is an ordinary field and
    // stays.
    e.Fields = {
        {"TimeOtp-Secret-Base32", "JBFHX9CSUMMI2IFV"}, {"PIN", "12"}, {"TimeOtp-Period", "30"}};
    e.LastModified = 1700000000;
    // Nothing uses e after this line, so it does not matter whether adding an entry moves the
    // first one.
    Kdbx::Entry& bare = database.Entries.emplace_back();
    bare.Url = "https://www.shop.example/login";
    bare.UserName = "bob";
    bare.Password = "x";
    // The second argument is the stamp for entries that have no time of their own: the second row
    // takes it and has HasStamp false.
    std::vector<ImportRow> rows = KeePassRows(database, "2026-01-01T00:00:00");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Row, 1u);
    EXPECT_TRUE(rows[0].Problem.empty()) << rows[0].Problem;
    // The order is fixed: notes, group, remaining fields, and the code last under the TOTP label.
    EXPECT_EQ(rows[0].Site.AdditionalData,
              "note\nGroup: Root/Money\nPIN: 12\nTOTP: JBFHX9CSUMMI2IFV");
    EXPECT_EQ(rows[0].Site.TimeStamp, FormatText::LocalStamp(1700000000));
    EXPECT_TRUE(rows[0].HasStamp);
    EXPECT_EQ(rows[1].Site.WebSite, "shop.example");  // no title: the host
    // "EmptyData" marks a site without additional data; on the way back KeePassDatabase turns it
    // into empty notes.
    EXPECT_EQ(rows[1].Site.AdditionalData, "EmptyData");
    EXPECT_FALSE(rows[1].HasStamp);
    EXPECT_EQ(rows[1].Site.TimeStamp, "2026-01-01T00:00:00");
}

TEST(KeePassDatabase, GivesEachSiteItsCodeAsAnOtpUri)
{
    const std::vector<SiteRecord> sites = {
        {"Bank & Co", "https://b", "ann", "pw", "2026-01-01T00:00:00",
         "line\nTOTP: jbsw y3dp ehpk 3pxp", 0},
        {"Shop", "", "bob", "x", "1000-01-01 00:00:00", "EmptyData", 0}};
    const Kdbx::Database database = KeePassDatabase(sites);
    ASSERT_EQ(database.Entries.size(), 2u);
    const Kdbx::Entry& bank = database.Entries[0];
    // The TOTP line leaves the notes and becomes the otp field, so the code is not exported twice.
    EXPECT_EQ(bank.Notes, "line");
    ASSERT_EQ(bank.Fields.size(), 1u);
    EXPECT_EQ(bank.Fields[0].first, "otp");
    // The label is site and login joined by a colon, with the space and the ampersand
    // percent-encoded. Period and digits are written out even at their defaults, unlike in the
    // text EntryOneTimeCode returns.
    EXPECT_EQ(bank.Fields[0].second,
              "otpauth://totp/Bank%20%26%20Co:ann?secret=JBFHX9CSUMMI2IFV&period=30&digits=6&"
              "issuer=Bank%20%26%20Co");
    EXPECT_TRUE(ReadOneTimeCodeKey(wxString::FromUTF8(bank.Fields[0].second.c_str())).Key);
    EXPECT_EQ(bank.LastModified, FormatText::StampTime("2026-01-01T00:00:00"));
    EXPECT_TRUE(database.Entries[1].Notes.empty());
    EXPECT_TRUE(database.Entries[1].Fields.empty());
    EXPECT_FALSE(database.Entries[1].LastModified);  // an old file's stamp has no moment
}

}  // namespace

// An entry whose password changed at each of twelve saves, and its notes at
// the first: the values each state held that the next replaced.
Kdbx::Database EntryWithLongHistory()
{
    Kdbx::Database database;
    Kdbx::Entry& e = database.Entries.emplace_back();
    e.Title = "Bank";
    e.UserName = "ann";
    e.Password = "pw-12";
    e.LastModified = 1700000000 + 12 * 86400;
    for (int i = 0; i < 12; ++i) {
        // States are added oldest first, one day apart: pw-0 at 1700000000, pw-11 at 1700950400,
        // and the entry itself holds pw-12 a day later.
        Kdbx::Entry& old = e.History.emplace_back();
        old.Title = "Bank";
        old.UserName = "ann";
        old.Password = PlainBytes("pw-") + std::to_string(i).c_str();
        old.Notes = i == 0 ? "first note" : "";
        old.LastModified = 1700000000 + i * 86400;
    }
    return database;
}

TEST(KeePassRows, TakeTheNewestEarlierValuesOfTheHistoryWithinItsBounds)
{
    Kdbx::Database database = EntryWithLongHistory();
    const std::vector<ImportRow> rows = KeePassRows(database, "2026-01-01T00:00:00");
    ASSERT_EQ(rows.size(), 1u);
    const std::vector<EarlierValue>& earlier = rows[0].Site.Earlier;
    // The history offers thirteen earlier values, twelve passwords and one note. The note is the
    // oldest, so the bound cuts it off, and the loop below may expect passwords only.
    ASSERT_EQ(earlier.size(), MaxEarlierValues);
    for (std::size_t i = 0; i < earlier.size(); ++i) {
        // Index 0 is state 11, index 1 is state 10, and so on back in time.
        const int state = 11 - static_cast<int>(i);
        EXPECT_EQ(earlier[i].Field, SiteField::Password) << i;
        EXPECT_EQ(earlier[i].Value, wxString::Format("pw-%d", state)) << i;
        // A value carries the time of the state that held it, not of the one that replaced it. The
        // 64-bit factor keeps the step to milliseconds from overflowing an int.
        EXPECT_EQ(earlier[i].When.Moment,
                  Moments::FromMilliseconds((1700000000 + state * std::int64_t{86400}) * 1000))
            << i;
        EXPECT_EQ(earlier[i].When.Device, UnknownDevice) << i;
    }
}

TEST(KeePassRows, GiveTheNotesOfAStateAsTheAdditionalDataTheImportMakes)
{
    Kdbx::Database database = EntryWithLongHistory();
    // Two states remain: the first with "first note", the second with only a PIN. The current
    // entry has neither, so both texts count as earlier additional data.
    database.Entries[0].History.resize(2);
    database.Entries[0].History[1].Fields = {{"PIN", "12"}};
    const std::vector<ImportRow> rows = KeePassRows(database, "2026-01-01T00:00:00");
    ASSERT_EQ(rows.size(), 1u);
    std::vector<wxString> data;
    for (const EarlierValue& value : rows[0].Site.Earlier) {
        if (value.Field == SiteField::AdditionalData) {
            data.push_back(value.Value);
        }
    }
    EXPECT_EQ(data, (std::vector<wxString>{"PIN: 12", "first note"}));
}

// The window's import and the command line's put a plan in the same way.
TEST(KeePassRows, BringTheirHistoryIntoTheWorkingDatabase)
{
    WorkingDatabase db;
    db.Open();
    SiteRecord kept{"Shop", "", "bob", "kept-pw", "2020-01-01T00:00:00", "EmptyData", 0};
    db.InsertNewSite(kept);
    Kdbx::Database database = EntryWithLongHistory();
    Kdbx::Entry& shop = database.Entries.emplace_back();
    shop.Title = "Shop";
    shop.UserName = "bob";
    shop.Password = "new-pw";
    shop.LastModified = 1800000000;
    // Copied before shop gets its History, so the older state carries none of its own.
    Kdbx::Entry older = shop;
    older.Password = "older-pw";
    older.LastModified = 1790000000;
    shop.History = {older};
    const auto keptSites = db.SitesForSaving();
    ImportPlan plan = PlanImport(keptSites, db.LoginIds(), KeePassRows(database, "2026-01-01"));
    // Bank is unknown to the database and is added; Shop with the login bob is there already and
    // is updated.
    ASSERT_EQ(plan.Added.size(), 1u);
    ASSERT_EQ(plan.Updated.size(), 1u);
    ASSERT_TRUE(ApplyImport(db, plan));
    EXPECT_EQ(db.EarlierVersions("Bank").size(), MaxEarlierValues);
    EXPECT_EQ(db.EarlierVersions("Bank")[0].Value, "pw-11");
    std::vector<wxString> passwords;
    for (const EarlierValue& value : db.EarlierVersions("Shop")) {
        passwords.push_back(value.Value);
    }
    // What the import replaced, now, and what the entry held before.
    EXPECT_EQ(passwords, (std::vector<wxString>{"kept-pw", "older-pw"}));
}

// An export of this file coming back brings its own history at the second,
// without a computer: it is not kept twice.
TEST(KeePassRows, BringNoEarlierValueTheSiteHasAlready)
{
    WorkingDatabase db;
    db.Open();
    SiteRecord site{"Shop", "", "bob", "older-pw", "2020-01-01T00:00:00", "EmptyData", 0};
    db.InsertNewSite(site);
    // Overwriting the password makes older-pw the one earlier value, stamped by the database
    // itself.
    site.UserPassword = "kept-pw";
    db.OverwriteSite(site);
    const std::vector<EarlierValue> before = db.EarlierVersions("Shop");
    ASSERT_EQ(before.size(), 1u);
    std::int64_t milliseconds = 0;
    ASSERT_TRUE(Moments::ToMilliseconds(before[0].When.Moment, milliseconds));

    Kdbx::Database database;
    Kdbx::Entry& shop = database.Entries.emplace_back();
    shop.Title = "Shop";
    shop.UserName = "bob";
    shop.Password = "new-pw";
    // LastModified counts whole seconds, so the milliseconds are cut off. The oldest state below
    // thus matches the kept value only to the second, which must be enough to recognise it.
    shop.LastModified = milliseconds / 1000 + 100;
    Kdbx::Entry oldest = shop;
    oldest.Password = "older-pw";
    oldest.LastModified = milliseconds / 1000;
    Kdbx::Entry old = shop;
    old.Password = "kept-pw";
    old.LastModified = milliseconds / 1000 + 50;
    shop.History = {oldest, old};
    const auto keptSites = db.SitesForSaving();
    ImportPlan plan = PlanImport(keptSites, db.LoginIds(), KeePassRows(database, "2026-01-01"));
    ASSERT_EQ(plan.Updated.size(), 1u);
    ASSERT_TRUE(ApplyImport(db, plan));
    std::vector<wxString> passwords;
    for (const EarlierValue& value : db.EarlierVersions("Shop")) {
        passwords.push_back(value.Value);
    }
    // One kept-pw is what the import just replaced, the other is the file's state at 50 seconds, a
    // different moment. older-pw comes from both sides but appears once.
    EXPECT_EQ(passwords, (std::vector<wxString>{"kept-pw", "kept-pw", "older-pw"}));
}
