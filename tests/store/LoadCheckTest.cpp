/*
 * Checks what a load makes of records already parsed, without a file on disk. Each row of the
 * table builds a ParsedDataFile in memory, and CheckLoad has to give the expected refusal and,
 * when the file is loadable, the expected counts. The texts shown for refusals are compared word
 * for word. The last test puts the same records through ListRows and through a WorkingDatabase,
 * and the two results have to be equal.
 */
#include "Loader.h"

#include <gtest/gtest.h>

namespace {

SiteRecord Site(const char* name)
{
    return {name, "", "me", "pw", "2026-01-01T00:00:00", "EmptyData", 0};
}

struct LoadCase {
    const char* Name;
    ParsedDataFile File;
    LoadRefusal Refusal;
    // Both counts are compared only when Refusal is None, so the refused rows just hold 0.
    std::size_t LoginIds;
    std::size_t Sites;
};

// GoogleTest finds this by argument-dependent lookup and calls it to name the parameter; otherwise
// it would print the bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* out)
{
    *out << c.Name;
}

// The defaults make a loadable file with two different login ids, so a row states only what it
// varies.
ParsedDataFile File(std::vector<SiteRecord> sites, std::vector<wxString> loginIds = {"a", "b"},
                    DataFileVerdict verdict = DataFileVerdict::Ok)
{
    ParsedDataFile file;
    file.Verdict = verdict;
    file.Header.HasLoginIds = true;
    file.Header.LoginIds = std::move(loginIds);
    file.Sites = std::move(sites);
    return file;
}

class LoadChecking : public ::testing::TestWithParam<LoadCase> {};

// The program and clavorium-cli check judge a file by this one function.
TEST_P(LoadChecking, RefusesAsTheLoaderAndCountsWhatItKeeps)
{
    const LoadCheck check = CheckLoad(GetParam().File);
    EXPECT_EQ(check.Refusal, GetParam().Refusal);
    EXPECT_EQ(check.Loadable(), GetParam().Refusal == LoadRefusal::None);
    if (check.Loadable()) {
        EXPECT_EQ(check.LoginIds, GetParam().LoginIds);
        EXPECT_EQ(check.Sites, GetParam().Sites);
    }
}

// In SameNameTwice the two equal names are not neighbours, so comparing each site with the next
// one would miss them. The strings with a NUL need their explicit length 3: built from the literal
// alone they would end at the NUL, and both would be just "a" or "A".
INSTANTIATE_TEST_SUITE_P(
    Files, LoadChecking,
    ::testing::Values(
        LoadCase{"Fine", File({Site("A"), Site("B")}), LoadRefusal::None, 2, 2},
        LoadCase{"NamelessSitesNotCounted", File({Site(""), Site("A"), Site("")}),
                 LoadRefusal::None, 2, 1},
        LoadCase{"RepeatedLoginIdsCountedOnce", File({Site("A")}, {"a", "b", "a", "a"}),
                 LoadRefusal::None, 2, 1},
        LoadCase{"NamesDifferingInCaseAreTwoSites", File({Site("Shop"), Site("shop")}),
                 LoadRefusal::None, 2, 2},
        LoadCase{"SameNameTwice", File({Site("B"), Site("A"), Site("C"), Site("A")}),
                 LoadRefusal::RecordingFailed, 0, 0},
        LoadCase{"Empty", File({}, {}, DataFileVerdict::Empty), LoadRefusal::LengthError, 0, 0},
        LoadCase{"Damaged", File({Site("A")}, {}, DataFileVerdict::Damaged), LoadRefusal::Damaged,
                 0, 0},
        LoadCase{"Newer", File({Site("A")}, {}, DataFileVerdict::Newer), LoadRefusal::Newer, 0, 0},
        // Found by fuzzing: they would reach the database as one and the same id.
        LoadCase{"LoginIdsDifferingAfterANul",
                 File({Site("A")}, {wxString("a\0x", 3), wxString("a\0y", 3)}),
                 LoadRefusal::Damaged, 0, 0},
        LoadCase{"NamesDifferingAfterANul",
                 File({{wxString("A\0x", 3), "", "me", "pw", "", "EmptyData", 0},
                       {wxString("A\0y", 3), "", "me", "pw", "", "EmptyData", 0}}),
                 LoadRefusal::Damaged, 0, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(LoadRefusalMessages, AreTheLoadersOwnTexts)
{
    EXPECT_STREQ(LoadRefusalMessage(LoadRefusal::LengthError), "Clavorium.ini length error");
    EXPECT_STREQ(LoadRefusalMessage(LoadRefusal::RecordingFailed), "recording data failed");
    EXPECT_STREQ(LoadRefusalMessage(LoadRefusal::Damaged),
                 "Clavorium.ini is damaged or was not written by this program. It has not been "
                 "changed.");
    EXPECT_STREQ(LoadRefusalMessage(LoadRefusal::None), "");
}

}  // namespace

// The list is filled from the records of a load instead of reading them back.
TEST(ListRows, AreTheRowsTheDatabaseGivesBack)
{
    // The names are neither in alphabetical order nor in order of use, and one is empty, so
    // handing the records back as they stand is not enough unless the database does so too.
    std::vector<SiteRecord> sites = {Site("beta"),   Site("Alpha"), Site(""),    Site("gamma"),
                                     Site("eclair"), Site("delta"), Site("zeta")};
    // beta and gamma tie at 12, and Alpha, delta and the nameless site stay at 0, so rows with
    // equal counts are covered as well.
    sites[0].AccessCount = 12;
    sites[3].AccessCount = 12;
    // The literal is split because a hex escape takes every hex digit that follows: joined, the
    // "c" of "clair" would become part of \xa9.
    sites[4].WebSite = wxString::FromUTF8(
        "\xc3\xa9"
        "clair");  // after every ASCII name
    sites[4].AccessCount = 3;
    sites[6].AccessCount = 40;
    WorkingDatabase db;
    db.Open();
    InsertSites(db, sites);
    EXPECT_EQ(ListRows(sites), db.SitesForList());
}
