/*
 * Searches a small fixed list and a large random one for typed text, and checks which sites come
 * back and in what order. Found turns a search into names, and finishes a search that stopped
 * early, so whole and interrupted searches can be compared with the same expectation. The random
 * test keeps one finder through 400 edits of the text and compares it with ByHand, a plain scan of
 * the three fields. Further tests check that a new search or a new list drops what the last one
 * left, and how counts are written.
 */
#include "NameFolding.h"
#include "SiteFinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>

namespace {

SiteRecord Site(const wxString& name, const wxString& address, const wxString& loginId,
                const wxString& password = "pw", const wxString& additional = "EmptyData")
{
    return {name, address, loginId, password, "2026-01-01T10:00:00", additional, 0};
}

// The last two sites, one without a name and one named like the end marker, must not be listed.
// Both have the login id "nobody", so a search for it has to come back empty.
std::vector<SiteRecord> Sites()
{
    return {
        Site("Shop", "https://shop.example.com", "ann@mail.org", "hunter22", "Customer 42"),
        Site("Bank", "https://bank.example.com", "bob"),
        Site(L"\u00c9t\u00e9", "https://ete.example.fr", L"Chlo\u00e9"),
        Site("mail", "https://m.example.net", "zed"),
        Site("", "https://nameless.example.org", "nobody"),
        Site("LAST_RECORD", "https://end.example.org", "nobody"),
    };
}

// What a find gives, with the rest of it when it stopped at enough sites.
std::vector<wxString> Found(SiteFinder& finder, const wxString& text,
                            std::size_t enough = std::numeric_limits<std::size_t>::max())
{
    std::vector<unsigned> sites = finder.Find(text, enough);
    EXPECT_GE(sites.size(), std::min(enough, sites.size()));
    // A search still under way must have given exactly the number asked for. FindRest then adds
    // what remains, and the two parts together must equal an uninterrupted search.
    if (finder.Finding()) {
        EXPECT_EQ(sites.size(), enough);
        const std::vector<unsigned> rest = finder.FindRest();
        sites.insert(sites.end(), rest.begin(), rest.end());
        EXPECT_FALSE(finder.Finding());
    }
    std::vector<wxString> names;
    for (const unsigned site : sites) {
        // A search gives positions in ListedNames, not in the list handed to SetSites.
        names.push_back((*finder.ListedNames())[site]);
    }
    return names;
}

struct FindCase {
    const char* Name;
    const wchar_t* Text;
    std::vector<wxString> Expected;
};

class Find : public ::testing::TestWithParam<FindCase> {};

TEST_P(Find, LooksInNameAddressAndLoginIdOnlyIgnoringLetterCase)
{
    SiteFinder finder;
    finder.SetSites(Sites());
    EXPECT_EQ(Found(finder, GetParam().Text), GetParam().Expected);
}

const wxString Ete = L"\u00c9t\u00e9";

INSTANTIATE_TEST_SUITE_P(
    Cases, Find,
    ::testing::Values(
        FindCase{"NameInAnyCase", L"sHO", {"Shop"}}, FindCase{"AnywhereInAField", L"nk", {"Bank"}},
        FindCase{"Address", L"bank.example", {"Bank"}}, FindCase{"LoginId", L"ANN@", {"Shop"}},
        FindCase{"AccentedCapitals", L"\u00c9T\u00c9", {Ete}},
        FindCase{"AccentedLoginId", L"CHLO\u00c9", {Ete}},
        FindCase{"AnyFieldInListOrder", L"ma", {"Shop", "mail"}},
        FindCase{"EmptyFindsEveryListedSite", L"", {"Bank", "Shop", "mail", Ete}},
        FindCase{"NeverThePassword", L"hunter", {}},
        FindCase{"NeverTheAdditionalData", L"customer", {}},
        FindCase{"NeverAcrossTwoFields", L".comann", {}},
        FindCase{"NeverAnUnlistedSite", L"nobody", {}}, FindCase{"NothingElse", L"shops", {}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Whether a person reading the three fields would say text is in one of them.
bool ByHand(const SiteRecord& site, const wxString& text)
{
    // Text and fields are folded alike, and the fields are searched apart, so no match can span
    // two of them. An empty text is found at position 0 and matches the site.
    const wxString key = FoldName(text);
    for (const wxString* field : {&site.WebSite, &site.SiteUrl, &site.UserId}) {
        if (FoldName(*field).Find(key) != wxNOT_FOUND) {
            return true;
        }
    }
    return false;
}

TEST(SiteFinder, TypingOnAndBackFindsWhatAFreshLookFinds)
{
    // The seed differs on each run and is printed with a failure, so that run can be repeated by
    // setting it here.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    // So few characters, in both cases and with an accent, make chance matches frequent.
    const wxString alphabet = L"abAB.\u00e9\u00c9";
    const auto text = [&](std::size_t most) {
        wxString t;
        for (std::size_t n = random() % (most + 1); n > 0; --n) {
            t += alphabet[random() % alphabet.length()];
        }
        return t;
    };
    std::vector<SiteRecord> sites;
    for (int i = 0; i < 300; ++i) {
        // The number keeps names unique and never empty, since the alphabet has no digits. Every
        // site is thus listed, and the sorted order has no ties.
        sites.push_back(Site(wxString::Format("n%d", i) + text(6), text(8), text(5)));
    }
    SiteFinder finder;
    finder.SetSites(sites);
    wxString typed;
    for (int step = 0; step < 400; ++step) {
        // Mostly typing on, sometimes rubbing out or starting again.
        const unsigned action = random() % 10;
        // Six in ten steps add a letter, three remove one and one starts again. Removing from an
        // empty text starts again too.
        if (action < 6) {
            typed += alphabet[random() % alphabet.length()];
        } else if (action < 9 && !typed.empty()) {
            typed.RemoveLast();
        } else {
            typed = text(3);
        }
        std::vector<wxString> expected;
        for (const SiteRecord& site : sites) {
            if (ByHand(site, typed)) {
                expected.push_back(site.WebSite);
            }
        }
        std::sort(expected.begin(), expected.end());
        // Now and then the find stops early, as the window asks, and goes on.
        const std::size_t enough = random() % 3 == 0 ? random() % 8 : SIZE_MAX;
        // About one search in three stops after 0 to 7 sites. ASSERT ends the test at the first
        // difference, as the finder carries its state into the next step.
        ASSERT_EQ(Found(finder, typed, enough), expected)
            << "after typing " << typed << ", stopping at " << enough;
    }
}

TEST(SiteFinder, AStoppedFindEndsWithTheNextFindOrNewSites)
{
    SiteFinder finder;
    finder.SetSites(Sites());
    EXPECT_EQ(finder.Find("a", 1).size(), 1u);
    ASSERT_TRUE(finder.Finding());
    // All four listed sites match "a" through "example" in their addresses, so the stopped search
    // had more to give. After this one, FindRest must not bring those back.
    EXPECT_EQ(Found(finder, "sh"), std::vector<wxString>{"Shop"});
    EXPECT_TRUE(finder.FindRest().empty());

    EXPECT_EQ(finder.Find("a", 1).size(), 1u);
    finder.SetSites({Site("Shoe", "x", "y")});
    EXPECT_FALSE(finder.Finding());
    EXPECT_TRUE(finder.FindRest().empty());
}

TEST(SiteFinder, NewSitesForgetTheLastFind)
{
    SiteFinder finder;
    finder.SetSites(Sites());
    EXPECT_EQ(Found(finder, "sh"), std::vector<wxString>{"Shop"});
    finder.SetSites({Site("Shoe", "x", "y"), Site("Fish", "x", "y")});
    // The same text is searched again on purpose: an answer remembered from the old list would
    // still say Shop.
    EXPECT_EQ(Found(finder, "sh"), (std::vector<wxString>{"Fish", "Shoe"}));
    EXPECT_EQ(finder.SiteCount(), 2u);
}

struct CountCase {
    const char* Name;
    std::size_t Found;
    std::size_t Total;
    const char* Text;
};

class FoundCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(FoundCount, GroupsThousands)
{
    EXPECT_EQ(FoundCountText(GetParam().Found, GetParam().Total), GetParam().Text);
}

// 999 has no comma, 100,000 has one and 1,234,567 has two.
INSTANTIATE_TEST_SUITE_P(
    Cases, FoundCount,
    ::testing::Values(CountCase{"None", 0, 0, "0 of 0 sites"},
                      CountCase{"Hundreds", 12, 999, "12 of 999 sites"},
                      CountCase{"Thousands", 1000, 100000, "1,000 of 100,000 sites"},
                      CountCase{"Millions", 7, 1234567, "7 of 1,234,567 sites"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SiteFinder, TheTitleCarriesTheCount)
{
    EXPECT_EQ(FoundTitle("1.634", 12, 100000), "Clavorium 1.634 (12 of 100,000 sites)");
}

}  // namespace
