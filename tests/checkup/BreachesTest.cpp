/*
 * Checks how passwords are compared with known breaches, from hashing them to the findings shown
 * for a site. AskAbout turns the sites into a question grouped by the first five characters of
 * each SHA-1 hash. That question is then answered from a range reply, from a sorted file on disk
 * or from a local HTTPS server. The tests pin down what leaves the program, namely the prefixes,
 * and that a count of 0 is padding and not a hit.
 */
#include "Breaches.h"

#include "TempFolder.h"
#include "UpdateSite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

TEST(Breaches, HashIsUpperCaseSha1OfTheUtf8Bytes)
{
    EXPECT_EQ(PasswordSha1("password"), "5B471832015FA1C0345C6DCA049587F81D97175B");
    EXPECT_EQ(PasswordSha1(""), "DA851686A99384361448499F1C6478826881C54A");
}

TEST(Breaches, OnlyFiveCharacterPrefixesAreAskedAndEachOnce)
{
    const std::vector<SiteRecord> sites = {
        {"Bank", "", "ann", "password", "", "EmptyData", 0},
        {"Mail", "", "ann", "password", "", "EmptyData", 0},
        {"Shop", "", "bob", "", "", "EmptyData", 0},
        {"Wiki", "", "bob", "q7Wm4Lp2Xz9Rt", "", "EmptyData", 0}};
    const BreachQuestion question = AskAbout(SitesToCheck(sites));
    // Four sites give two hashes: Bank and Mail share a password and Shop has none. The checks
    // below split each 40-character hash into 5 and 35.
    EXPECT_EQ(question.Hashes(), 2u);
    for (const auto& [prefix, suffixes] : question.ByPrefix) {
        EXPECT_EQ(prefix.size(), 5u);
        for (const auto& [suffix, names] : suffixes) {
            EXPECT_EQ(suffix.size(), 35u);
        }
    }
    const auto& bank = question.ByPrefix.at("5BAA6").at("1E4C9B93F3F0682250B6CF8331B7EE68FD8");
    EXPECT_EQ(bank, (std::vector<wxString>{"Bank", "Mail"}));
}

TEST(Breaches, RangeAnswerGivesTheCountsOfItsSuffixes)
{
    // The last line has no line end and is in lower case, yet it must be found by an upper-case
    // suffix.
    const std::string body =
        "0018A45C4D1DEF81644B54AB7F969B88D65:0\r\n"
        "1E4C9B93F3F0682250B6CF8331B7EE68FD8:9659365\r\n"
        "1e4c9b93f3f0682250b6cf8331b7ee68fd9:3";
    EXPECT_EQ(SeenInRange(body, "1E4C9B93F3F0682250B6CF8331B7EE68FD8"), 9659365);
    EXPECT_EQ(SeenInRange(body, "1E4C9B93F3F0682250B6CF8331B7EE68FD9"), 3);
    EXPECT_EQ(SeenInRange(body, "0018A45C4D1DEF81644B54AB7F969B88D65"), 0);  // padding
    EXPECT_EQ(SeenInRange(body, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"), 0);
    std::vector<Finding> findings;
    const std::vector<SiteRecord> sites = {{"Bank", "", "ann", "password", "", "EmptyData", 0}};
    AddRangeFindings(AskAbout(SitesToCheck(sites)), "5BAA6", body, findings);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].Kind, FindingKind::Breached);
    EXPECT_EQ(findings[0].Seen, 9659365);
}

// A file of sorted hashes like the downloaded ones: "HASH:COUNT" with CRLF.
class PwnedFileSearch : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Path = File("pwned.txt");
        std::ofstream out(std::string(Path.fn_str()), std::ios::binary);
        for (int i = 0; i < 20000; ++i) {
            // Line i holds the number 2i + 1 and the count i + 1, so the file runs from 1 with
            // count 1 to 39999 with count 20000. Counts of one to five digits make the lines
            // differ in length, so a search cannot compute where a line starts. The last line has
            // no line end.
            const std::string hash = HashNumber(i * 2 + 1);  // odd ones only: the even are absent
            Hashes.push_back(hash);
            out << hash << ':' << (i + 1) << (i + 1 < 20000 ? "\r\n" : "");
        }
    }
    // A 40-character upper-case hex number, in order with n.
    static std::string HashNumber(int n)
    {
        // Room for 8 + 32 digits and the final zero. The product leads and grows with n, which
        // keeps the file sorted: 1 gives "00001EEF" and then the number itself in 32 digits. For
        // the largest n used, 40002, it still fits an int.
        char text[41];
        std::snprintf(text, sizeof text, "%08X%032X", n * 7919, n);
        return text;
    }
    wxString Path;
    std::vector<std::string> Hashes;
};

TEST_F(PwnedFileSearch, FindsTheFirstTheLastAndEveryOtherLineAndNothingElse)
{
    PwnedFile file(Path);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Seen(Hashes.front()), 1);
    EXPECT_EQ(file.Seen(Hashes.back()), 20000);
    for (int i = 0; i < 20000; i += 97) {
        EXPECT_EQ(file.Seen(Hashes[i]), i + 1) << i;
        // The even number 2i is one below that of line i, so the search ends right beside an
        // existing line and must still report nothing.
        EXPECT_EQ(file.Seen(HashNumber(i * 2)), 0) << i;
    }
    EXPECT_EQ(file.Seen(HashNumber(0)), 0);      // before the first
    EXPECT_EQ(file.Seen(HashNumber(40002)), 0);  // after the last
    EXPECT_EQ(file.Seen(std::string(40, 'F')), 0);
}

TEST_F(PwnedFileSearch, SitesOfABreachedPasswordShowItsCount)
{
    {
        // Opening without append discards the lines written by SetUp, and the block closes the
        // file before it is searched. The three hashes must be in ascending order; the lines end
        // in a bare LF this time.
        std::ofstream out(std::string(Path.fn_str()), std::ios::binary);
        out << "0000000000000000000000000000000000000001:5\n"
            << PasswordSha1("password") << ":42\n"
            << "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF:7\n";
    }
    const std::vector<SiteRecord> sites = {
        {"Bank", "", "ann", "password", "", "EmptyData", 0},
        {"Wiki", "", "bob", "q7Wm4Lp2Xz9Rt", "", "EmptyData", 0}};
    PwnedFile file(Path);
    const auto findings = FileFindings(AskAbout(SitesToCheck(sites)), file);
    ASSERT_TRUE(findings);
    ASSERT_EQ(findings->size(), 1u);
    EXPECT_EQ((*findings)[0].Site, "Bank");
    EXPECT_EQ((*findings)[0].Seen, 42);
    EXPECT_NE(FindingDetail((*findings)[0]).Find("42"), wxNOT_FOUND);
}

// The range service of the tests' local HTTPS server: "qwerty" seen 42 times.
class RangeService : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Server = std::make_unique<update_test::Site>(File("service"));
        for (const char* password : {"qwerty", "q7Wm4Lp2Xz9Rt"}) {
            const std::string hash = PasswordSha1(password);
            std::string body = "0018A45C4D1DEF81644B54AB7F969B88D65:0\r\n";
            if (std::string(password) == "qwerty") {
                body += hash.substr(5) + ":42\r\n";
            }
            // Each password gets a reply under its own prefix, but only "qwerty" has its suffix in
            // it. The other reply consists of lines with a count of 0, so that site must give no
            // finding.
            Server->Put("range/" + hash.substr(0, 5),
                        body + "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF:0");
        }
        Server->Start();
    }
    // A path under which nothing was put serves to test a failed look-up.
    BreachService Service(const char* path = "range/") const
    {
        return {Server->Url(path), Server->TrustStore()};
    }
    const std::vector<SiteRecord> Sites = {
        {"Bank", "", "ann", "qwerty", "", "EmptyData", 0},
        {"Mail", "", "ann", "qwerty", "", "EmptyData", 0},
        {"Wiki", "", "bob", "q7Wm4Lp2Xz9Rt", "", "EmptyData", 0}};
    std::unique_ptr<update_test::Site> Server;
};

TEST_F(RangeService, SeesOnlyFiveCharacterPrefixesWithThePaddingHeader)
{
    const OnlineLookUp lookUp = LookUpOnline(AskAbout(SitesToCheck(Sites)), Service());
    ASSERT_EQ(lookUp.Outcome, OnlineLookUp::Status::Done);
    ASSERT_EQ(lookUp.Findings.size(), 2u);
    EXPECT_EQ(lookUp.Findings[0].Site, "Bank");
    EXPECT_EQ(lookUp.Findings[1].Site, "Mail");
    EXPECT_EQ(lookUp.Findings[0].Seen, 42);
    // Two requests for three sites, as Bank and Mail share a hash.
    const std::string expected =
        "GET /range/" + PasswordSha1("qwerty").substr(0, 5) + " Add-Padding: true\nGET /range/" +
        PasswordSha1("q7Wm4Lp2Xz9Rt").substr(0, 5) + " Add-Padding: true\n";
    const std::string requests = Server->Requests();
    // Accepts the two requests in either order: the second half swaps the lines by cutting the
    // text after the first line end.
    EXPECT_TRUE(requests == expected || requests == expected.substr(expected.find('\n') + 1) +
                                                        expected.substr(0, expected.find('\n') + 1))
        << requests;
}

TEST_F(RangeService, AsksNothingUntilToldAndStopsWhenCancelled)
{
    const BreachQuestion question = AskAbout(SitesToCheck(Sites));
    // Building the question must not contact the server by itself.
    EXPECT_EQ(Server->Requests(), "");
    const OnlineLookUp cancelled =
        LookUpOnline(question, Service(), [](std::size_t, std::size_t) { return false; });
    EXPECT_EQ(cancelled.Outcome, OnlineLookUp::Status::Cancelled);
    EXPECT_TRUE(cancelled.Findings.empty());
    const OnlineLookUp failed = LookUpOnline(question, Service("nowhere/"));
    // Failed must be distinct from Done, or an unreachable service would look like passwords
    // without a breach.
    EXPECT_EQ(failed.Outcome, OnlineLookUp::Status::Failed);
    EXPECT_TRUE(failed.Findings.empty());
}

}  // namespace
