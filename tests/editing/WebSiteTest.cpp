/*
 * Pins the rules for website names and addresses to exact results: the sizes of the accepted
 * character sets, the wording of each refusal, the length limit, the upper-cased first letter and
 * the name-in-use message. The tests call plain functions and compare the returned text, where an
 * empty string stands for an accepted value. They open no window or database and share only the
 * constant set of URL characters, so they can run in any order.
 */
#include "WebSite.h"

#include <gtest/gtest.h>

namespace {

const wxString UrlCharacters = AddressCharacters;

}  // namespace

TEST(WebSiteRules, CharacterSetsAreExact)
{
    EXPECT_EQ(LettersAndDigits.length(), 62u);
    // The 62 letters and digits plus the space and the apostrophe, the two other characters that
    // the accepted names below contain.
    EXPECT_EQ(WebsiteNameCharacters.length(), 64u);
    // Everything RFC 3986 allows in a URI, and the space.
    EXPECT_EQ(UrlCharacters.length(), 86u);
}

TEST(WebSiteRules, NameProblems)
{
    const struct {
        wxString Name;
        wxString Problem;
    } cases[] = {
        {"le monde", ""},
        {"L'Equipe 21", ""},
        {L"L'\u00e9quipe", L"Character '\u00e9' is not accepted in a website name."},
        {L"Caf\u00e9-bar", L"Character '\u00e9' is not accepted in a website name."},
        {"a-b", "Character '-' is not accepted in a website name."},
        {"www.site", "Character '.' is not accepted in a website name."},
        {"Why?", "Character '?' is not accepted in a website name."},
        {"Star*", "Character '*' is not accepted in a website name."},
        {wxString('a', 10000), "This text is too long."},
    };
    for (const auto& c : cases) {
        // Only the first 20 characters go into a failure message, because one of the names is
        // 10000 characters long.
        EXPECT_EQ(NameProblem(c.Name), c.Problem) << c.Name.Left(20);
    }
    // What a stored name already holds stays acceptable; new characters do not.
    EXPECT_EQ(NameProblem("Jean-Luc 2", "Jean-Luc"), "");
    EXPECT_EQ(NameProblem("Jean-Luc.", "Jean-Luc"),
              "Character '.' is not accepted in a website name.");
}

TEST(WebSiteRules, UrlProblems)
{
    const struct {
        wxString Url;
        wxString Problem;
    } cases[] = {
        {"https://www.example.com/a b?x=1&y=_-%#$+!*", ""},
        {"https://example.edu/~jane", ""},
        {"https://host/@me;v=1,2", ""},
        {"https://[2001:db8::1]/it's(1)", ""},
        {"https://example.com/{x}", "Character '{' is not accepted in a Url."},
        {"https://example.com/a\\b", "Character '\\' is not accepted in a Url."},
        {"https://example.com/<script>", "Character '<' is not accepted in a Url."},
        {"https://example.com/LAST_RECORD", "The text LAST_RECORD is reserved."},
        {"http://" + wxString('a', 9993), "This text is too long."},
        {"http://" + wxString('a', 9992), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UrlProblem(c.Url, UrlCharacters), c.Problem) << c.Url.Left(40);
    }
}

TEST(WebSiteRules, FirstCharacterIsUpperCased)
{
    // Only the first pair spells out its type: the list's element type is deduced from it, which
    // bare braces would not allow.
    for (const auto& [in, out] : {std::pair<wxString, wxString>{"le monde", "Le monde"},
                                  {"Le monde", "Le monde"},
                                  {"'quoted", "'quoted"},
                                  {"9 lives", "9 lives"},
                                  {"", ""}}) {
        EXPECT_EQ(CapitalizeFirst(in), out);
    }
}

TEST(WebSiteRules, InUseMessageNamesTheText)
{
    EXPECT_EQ(NameInUseMessage("Shop"), "'Shop' is already in use. Please change");
    EXPECT_EQ(NameInUseMessage("A*?"), "'A*?' is already in use. Please change");
}
