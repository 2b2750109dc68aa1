/*
 * Checks how a data file is read as a reference for a working database. A sample snapshot is
 * turned into text, enciphered, then deciphered and parsed again, and the verdict, site lists,
 * password and login ids are compared with known values. Spoiled bytes take the same path and must
 * give a verdict but no content. The last three tests merge incoming login ids into an open
 * database and check that the union is stored whole or not at all.
 */
#include "Blowfish.h"
#include "PlainText.h"
#include "ReferenceLoader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Names = std::vector<wxString>;

DataFileSnapshot Reference()
{
    DataFileSnapshot s;
    s.Parameters = {
        "",  "1.634 2026-03-14 21:30", "ref-pw", "300", "20", "3", "NonAfficher", "20", "OUI", "5",
        "07"};
    s.LoginIds = {"zed", "ann", "zed"};
    // Out of order on purpose, with a nameless site.
    s.Sites = {
        {"shop", "https://shop.example", "zed", "s-pw", "2026-04-01T09:00:00", "EmptyData", 5},
        {"", "https://nameless.example", "x", "x", "2026-04-01T09:00:00", "EmptyData", 0},
        {"Bank", "https://bank.example", "ann", "b-pw", "2026-05-01T09:00:00", "Card", 3},
        {"Mail", "https://mail.example", "ann", "m-pw", "2026-02-01T09:00:00", "EmptyData", 12}};
    return s;
}

BlowfishContext Cipher(std::string_view key = DataFileKey())
{
    BlowfishContext context;
    BlowfishInit(context, 0, 0, key);
    return context;
}

// The text is taken by value and enciphered in place, so the caller's copy is untouched. Blowfish
// works on 8-byte blocks, so callers pass text already padded by BuildPlaintext.
std::string Enciphered(std::string plain, std::string_view key = DataFileKey())
{
    const BlowfishContext context = Cipher(key);
    BlowfishEncipherBuffer(context, reinterpret_cast<unsigned char*>(plain.data()), plain.size());
    return plain;
}

// Deciphers with the default key whatever key the bytes were written under, which is how the
// OtherKey case comes to be refused.
ReferenceFile Parse(const std::string& bytes)
{
    return ParseReferenceFile(DecipherDataFile(AsPlain(bytes), Cipher()));
}

TEST(ReferenceLoader, GivesTheSitesAsParallelListsInNameOrder)
{
    const ReferenceFile file = Parse(Enciphered(AsString(BuildPlaintext(Reference()))));
    ASSERT_EQ(file.Verdict, ReferenceVerdict::Ok);
    EXPECT_EQ(file.ApplicationPassword, "ref-pw");
    EXPECT_EQ(file.LoginIds, (Names{"zed", "ann", "zed"}));
    const ReferenceLists& r = file.Lists;
    // Four sites go in and three come out: the nameless one is dropped and the others are sorted
    // by name. One index means one site in all the lists, so shop, first in the snapshot, sits at
    // index 2 throughout, with its count of 5.
    EXPECT_EQ(r.RefNames, (Names{"Bank", "Mail", "shop"}));
    EXPECT_EQ(r.RefTimeStamps,
              (Names{"2026-05-01T09:00:00", "2026-02-01T09:00:00", "2026-04-01T09:00:00"}));
    EXPECT_EQ(r.RefUrls,
              (Names{"https://bank.example", "https://mail.example", "https://shop.example"}));
    EXPECT_EQ(r.RefUserIds, (Names{"ann", "ann", "zed"}));
    EXPECT_EQ(r.RefPasswords, (Names{"b-pw", "m-pw", "s-pw"}));
    EXPECT_EQ(r.RefAdditionalData, (Names{"Card", "EmptyData", "EmptyData"}));
    EXPECT_EQ(r.RefAccessCounts, (std::vector<long>{3, 12, 5}));
}

struct RefusedCase {
    std::string Name;
    std::string Bytes;
    ReferenceVerdict Verdict;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.Name;
}

std::string NewerLayout()
{
    std::string plain = AsString(BuildPlaintext(Reference()));
    const auto at = plain.find("FV1.11");
    // The new marker is as long as the old one, so the padding stays right and only the layout
    // differs. If the marker were not found, replace would throw and the case could not pass by
    // accident.
    plain.replace(at, 6, "FV1.12");
    return Enciphered(plain);
}

class ReferenceRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ReferenceRefused, GivesNoSiteNorPassword)
{
    const ReferenceFile file = Parse(GetParam().Bytes);
    EXPECT_EQ(file.Verdict, GetParam().Verdict);
    EXPECT_EQ(file.Lists.Size(), 0u);
    EXPECT_TRUE(file.LoginIds.empty());
    EXPECT_TRUE(file.ApplicationPassword.empty());
}

// CutShort keeps 96 bytes, twelve whole Blowfish blocks, so it is refused for its missing end and
// not for a broken block.
INSTANTIATE_TEST_SUITE_P(
    ReferenceLoader, ReferenceRefused,
    ::testing::Values(RefusedCase{"Empty", "", ReferenceVerdict::Empty},
                      RefusedCase{"Garbage", std::string(64, 'x'), ReferenceVerdict::Refused},
                      RefusedCase{"WrittenUnderAnotherKey",
                                  Enciphered(AsString(BuildPlaintext(Reference())), "OtherKey"),
                                  ReferenceVerdict::Refused},
                      RefusedCase{"CutShort",
                                  Enciphered(AsString(BuildPlaintext(Reference()))).substr(0, 96),
                                  ReferenceVerdict::Refused},
                      RefusedCase{"NewerLayout", NewerLayout(), ReferenceVerdict::Refused}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.Name; });

TEST(ReferenceLoader, LoginIdsAreAddedToTheLocalOnesNeverRemoved)
{
    WorkingDatabase db;
    db.Open();
    db.AddLoginId("local");
    db.AddLoginId("ann");
    const std::optional<Names> merged = MergeLoginIds(db, {"zed", "ann", "zed", "Ann"});
    ASSERT_TRUE(merged);
    // Repeated ids collapse into one, but Ann and ann both stay: ids are compared with case.
    EXPECT_EQ(*merged, (Names{"Ann", "ann", "local", "zed"}));
    EXPECT_EQ(db.LoginIds(), *merged);
}

TEST(ReferenceLoader, LoginIdsBeyondWhatTheFileHoldsAreRefusedWhole)
{
    WorkingDatabase db;
    db.Open();
    Names incoming;
    for (std::size_t i = 0; i < MaxLoginIds; ++i) {
        incoming.push_back(wxString::Format("id%zu", i));
    }
    db.AddLoginId("local");
    // The local id plus MaxLoginIds new ones makes one too many, and none of the new ones may be
    // kept.
    EXPECT_FALSE(MergeLoginIds(db, incoming));
    EXPECT_EQ(db.LoginIds(), Names{"local"});
    incoming.back() = "local";  // exactly the limit
    EXPECT_TRUE(MergeLoginIds(db, incoming));
    EXPECT_EQ(db.LoginIds().size(), MaxLoginIds);
}

TEST(ReferenceLoader, AFailedLoginIdMergeLeavesTheTableAsItWas)
{
    WorkingDatabase db;
    db.Open();
    db.AddLoginId("local");
    // The trigger makes the database itself fail on the second id, so the first must be rolled
    // back with it.
    db.Connection().ExecuteUpdate(
        "CREATE TRIGGER refuse BEFORE INSERT ON LoginIds WHEN NEW.LoginId = 'bad' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(MergeLoginIds(db, {"good", "bad"}), wxSQLite3Exception);
    EXPECT_EQ(db.LoginIds(), Names{"local"});
}

}  // namespace
