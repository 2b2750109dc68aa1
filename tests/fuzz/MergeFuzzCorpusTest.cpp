// The merge fuzzer's seeds and corpus, replayed in the ordinary test run:
// copies of every kind of section, and hostile ones.
#include "MergeFuzzing.h"
#include "TempFolder.h"

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

std::string Plain(const DataFileSnapshot& s)
{
    return MergeFuzzing::AsText(BuildPlaintext(s));
}

// The common ancestor of the seeds: two sites whose fields all carry one stamp from device a. An
// id here is the device followed by the moment without its punctuation, so a and 09:00:01.000 give
// a20261201T090001000Z.
DataFileSnapshot Base()
{
    DataFileSnapshot s;
    s.Parameters = {"FV1.11",      "1.634", "pw",  "120", "15", "3",
                    "OuiAfficher", "11",    "NON", "10",  "12", "2026-12-01T09:00:00.000Z"};
    s.LoginIds = {"ann", "bob"};
    s.LoginIdMoments = {"2026-12-01T09:00:00.000Z", ""};
    SiteRecord bank{"Bank", "https://bank.example",      "ann",
                    "b0",   "2026-12-01T10:00:00",       "EmptyData",
                    2,      "a=2026-12-01T09:00:00.000Z"};
    bank.Id = "a20261201T090000000Z";
    bank.Stamps.fill({"2026-12-01T09:00:00.000Z", "a"});
    SiteRecord mail{"Mail",
                    "",
                    "ann",
                    "m0",
                    "2026-12-01T10:00:00",
                    "EmptyData",
                    0,
                    "a=2026-12-01T09:00:01.000Z"};
    mail.Id = "a20261201T090001000Z";
    mail.Stamps.fill({"2026-12-01T09:00:01.000Z", "a"});
    s.Sites = {bank, mail};
    return s;
}

// The seeds: one file, changed apart on other computers in every field, and
// as earlier releases and planters write it.
std::vector<std::string> Seeds()
{
    const DataFileSnapshot base = Base();
    DataFileSnapshot b = base;  // the password here, a rename and a setting there
    b.Sites[0].UserPassword = "b1";
    // Value, stamp and version change together, as in an edit: the stamp dates this one field, the
    // version gains an entry for device b beside that of a, and the replaced b0 moves to Earlier
    // with its old stamp.
    b.Sites[0].StampOf(SiteField::Password) = {"2026-12-01T09:10:00.000Z", "b"};
    b.Sites[0].Earlier = {{SiteField::Password, "b0", {"2026-12-01T09:00:00.000Z", "a"}}};
    b.Sites[0].Version += " b=2026-12-01T09:10:00.000Z";
    b.Sites[1].WebSite = "MAIL";
    b.Sites[1].StampOf(SiteField::Name) = {"2026-12-01T09:10:00.000Z", "b"};
    b.Sites[1].Version += " b=2026-12-01T09:10:00.000Z";
    b.Parameters.FontSize = "14";
    b.Parameters.Stamps["FontSize"] = {"2026-12-01T09:10:00.000Z", "b"};
    DataFileSnapshot c = base;  // the same password elsewhere, a removal, a new site
    c.Sites[0].UserPassword = "c1";
    // The same moment as in b, so time cannot decide between b1 and c1; the stamps differ in the
    // device alone.
    c.Sites[0].StampOf(SiteField::Password) = {"2026-12-01T09:10:00.000Z", "c"};
    c.Sites[0].Version += " c=2026-12-01T09:10:00.000Z";
    // The removal at 09:05 lies before b's rename of the same site at 09:10, so merging b with c
    // sets a deletion against a later edit.
    Deletion removed{"mail", "2026-12-01T09:05:00.000Z", 0, "2026-12-01T10:00:00",
                     c.Sites[1].Version};
    // Id and content are taken from the site while it is still in the list; the erase below has to
    // come after them.
    removed.Id = c.Sites[1].Id;
    removed.Content = {c.Sites[1]};
    c.SiteDeletions = {removed};
    c.Sites.erase(c.Sites.begin() + 1);
    // A new site under the name of the removed one, but with its own id. Merged with b, whose site
    // is now called MAIL, the two names differ in case alone.
    SiteRecord mail2{"mail",
                     "",
                     "bob",
                     "x",
                     "2026-12-01T10:00:00",
                     "EmptyData",
                     0,
                     "c=2026-12-01T09:11:00.000Z"};
    mail2.Id = "c20261201T091100000Z";
    mail2.Stamps.fill({"2026-12-01T09:11:00.000Z", "c"});
    c.Sites.push_back(mail2);
    DataFileSnapshot planted = base;  // moments at the format's end, settings and deletions
    planted.Sites[0].UserPassword = "planted";
    // The latest moment the format can hold, so these stamps are newer than those of every other
    // seed.
    planted.Sites[0].Stamps.fill({"9999-12-31T23:59:59.999Z", "ffffffff"});
    planted.Sites[0].Version = "ffffffff=9999-12-31T23:59:59.999Z";
    planted.Parameters.ApplicationPassword = "";
    planted.Parameters.Stamps["ApplicationPassword"] = {"9999-12-31T23:59:59.999Z", "ffffffff"};
    // Deletions of never00 to never49, names that no site in the seeds has.
    for (int i = 0; i < 50; ++i) {
        planted.SiteDeletions.push_back(
            {wxString::Format("never%02d", i), "9999-12-31T23:59:59.999Z", 0, "", ""});
    }
    // Another value under the same moment and device, as two edits within one
    // second of an earlier release give.
    DataFileSnapshot tie = c;
    // The stamp stays that of c, so between c1 and c2 neither moment nor device decides, and the
    // merge still has to give the same result in both orders.
    tie.Sites[0].UserPassword = "c2";
    const std::string text[] = {Plain(base), Plain(b), Plain(c), Plain(planted), Plain(tie)};
    // Cuts the text at the first occurrence of the marker and drops all that follows; without the
    // marker, find gives npos and the text stays whole.
    const auto earlier = [](std::string t, const char* cut) { return t.substr(0, t.find(cut)); };
    const std::string changes1 = earlier(text[1], "0008CHANGES2");
    const std::string none = earlier(text[2], "0008CHANGES1");
    std::vector<std::string> seeds;
    const std::string* all[] = {&text[0], &text[1], &text[2], &text[3], &text[4], &changes1, &none};
    // Seven texts paired with each other, themselves included, give 49 seeds, with c as the third
    // copy throughout. Seed number 7 * x + y tells the pair: seed 10 is b with planted.
    for (const std::string* x : all) {
        for (const std::string* y : all) {
            seeds.push_back(*x + MergeFuzzing::Separator + *y + MergeFuzzing::Separator + text[2]);
        }
    }
    return seeds;
}

TEST(MergeFuzzCorpus, SeedsMergeAlikeInAnyOrderAndWriteBack)
{
    const std::vector<std::string> seeds = Seeds();
    // Check returns the reason as text, so a failure prints what went wrong next to the seed's
    // number.
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        EXPECT_EQ(MergeFuzzing::Check(seeds[i]), "") << "seed " << i;
    }
    // Written out for the fuzzer: CLAVORIUM_WRITE_MERGE_CORPUS=tests/fuzz/merge-corpus
    if (const char* folder = std::getenv("CLAVORIUM_WRITE_MERGE_CORPUS")) {
        for (std::size_t i = 0; i < seeds.size(); ++i) {
            // Names run from seed-00 to seed-48. Binary mode keeps the line ends as they are,
            // since the separator between the copies is made of them.
            wxFFile file(wxString::Format("%s/seed-%02zu", folder, i), "wb");
            file.Write(seeds[i].data(), seeds[i].size());
        }
    }
}

TEST(MergeFuzzCorpus, EveryFileOfTheCorpusMergesAlike)
{
    wxArrayString files;
    // The path is joined from adjacent literals at compile time, so the macro has to expand to a
    // string literal.
    wxDir::GetAllFiles(CLAVORIUM_FUZZ_CORPUS "/../merge-corpus", &files, "", wxDIR_FILES);
    ASSERT_FALSE(files.empty());
    for (const auto& path : files) {
        EXPECT_EQ(MergeFuzzing::Check(TempFolderTest::ReadBytes(path)), "")
            << wxFileName(path).GetFullName();
    }
}

}  // namespace
