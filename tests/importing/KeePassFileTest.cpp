// Entries of a KeePass file as import rows, and sites as entries.
#include "KeePassFile.h"
#include "OneTimeCode.h"

#include <gtest/gtest.h>

namespace {

struct CodeCase {
    const char* Name;
    std::vector<std::pair<const char*, const char*>> Fields;
    const char* Expected;
};

const CodeCase kCodes[] = {
    {"KeePassXcOtp",
     {{"otp", "otpauth://totp/x?secret=JBSWY3DPEHPK3PXP"}},
     "otpauth://totp/x?secret=JBSWY3DPEHPK3PXP"},
    {"KeePassTimeOtpDefaults",
     {{"TimeOtp-Secret-Base32", "jbsw y3dp ehpk 3pxp"}},
     "JBSWY3DPEHPK3PXP"},
    {"KeePassTimeOtpSettings",
     {{"TimeOtp-Secret-Base32", "JBSWY3DPEHPK3PXP"},
      {"TimeOtp-Length", "8"},
      {"TimeOtp-Period", "60"},
      {"TimeOtp-Algorithm", "HMAC-SHA-256"}},
     "otpauth://totp/?secret=JBSWY3DPEHPK3PXP&digits=8&period=60&algorithm=SHA256"},
    {"OlderTotpSeed",
     {{"TOTP Seed", "JBSWY3DPEHPK3PXP"}, {"TOTP Settings", "30;6"}},
     "JBSWY3DPEHPK3PXP"},
    {"OlderTotpSeedOtherSettings",
     {{"TOTP Seed", "JBSWY3DPEHPK3PXP"}, {"TOTP Settings", "45;7"}},
     "otpauth://totp/?secret=JBSWY3DPEHPK3PXP&digits=7&period=45"},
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
    if (!code.empty()) {
        EXPECT_TRUE(ReadOneTimeCodeKey(code).Key.has_value()) << code;
    }
}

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
    e.Fields = {
        {"TimeOtp-Secret-Base32", "JBSWY3DPEHPK3PXP"}, {"PIN", "12"}, {"TimeOtp-Period", "30"}};
    e.LastModified = 1700000000;
    Kdbx::Entry& bare = database.Entries.emplace_back();
    bare.Url = "https://www.shop.example/login";
    bare.UserName = "bob";
    bare.Password = "x";
    std::vector<ImportRow> rows = KeePassRows(database, "2026-01-01T00:00:00");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Row, 1u);
    EXPECT_TRUE(rows[0].Problem.empty()) << rows[0].Problem;
    EXPECT_EQ(rows[0].Site.AdditionalData,
              "note\nGroup: Root/Money\nPIN: 12\nTOTP: JBSWY3DPEHPK3PXP");
    EXPECT_EQ(rows[0].Site.TimeStamp, FormatText::LocalStamp(1700000000));
    EXPECT_TRUE(rows[0].HasStamp);
    EXPECT_EQ(rows[1].Site.WebSite, "shop.example");  // no title: the host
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
    EXPECT_EQ(bank.Notes, "line");
    ASSERT_EQ(bank.Fields.size(), 1u);
    EXPECT_EQ(bank.Fields[0].first, "otp");
    EXPECT_EQ(bank.Fields[0].second,
              "otpauth://totp/Bank%20%26%20Co:ann?secret=JBSWY3DPEHPK3PXP&period=30&digits=6&"
              "issuer=Bank%20%26%20Co");
    EXPECT_TRUE(ReadOneTimeCodeKey(wxString::FromUTF8(bank.Fields[0].second.c_str())).Key);
    EXPECT_EQ(bank.LastModified, FormatText::StampTime("2026-01-01T00:00:00"));
    EXPECT_TRUE(database.Entries[1].Notes.empty());
    EXPECT_TRUE(database.Entries[1].Fields.empty());
    EXPECT_FALSE(database.Entries[1].LastModified);  // an old file's stamp has no moment
}

}  // namespace
