/*
 * Checks which help book and which translation a locale leads to. ChooseHelpBook is given the file
 * test as a function, so each case supplies its own set of existing paths and no file is needed on
 * disk.
 */
#include "HelpBook.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct BookCase {
    const char* Name;
    const char* Locale;
    // Stands in for the disk: a path exists exactly when it is in this set.
    std::set<wxString> Present;
    const char* Expected;
};

class HelpBookChoice : public ::testing::TestWithParam<BookCase> {};

TEST_P(HelpBookChoice, TakesTheBestBookThere)
{
    const BookCase& c = GetParam();
    const auto exists = [&c](const wxString& path) { return c.Present.count(path) > 0; };
    EXPECT_EQ(ChooseHelpBook("/usr/share/clavorium", c.Locale, exists), c.Expected);
}

// Together the cases fix the search order. For fr_BE its own book beats fr_FR in the same folder;
// for fr_FR an English book in the fr folder beats the one in en. With no book at all, the path in
// the user's language is still returned, not an empty string.
const BookCase kBooks[] = {
    {"EnglishBookInEn",
     "en_US",
     {"/usr/share/clavorium/en/en_US.htb"},
     "/usr/share/clavorium/en/en_US.htb"},
    {"FrenchBookInFr",
     "fr_FR",
     {"/usr/share/clavorium/fr/fr_FR.htb", "/usr/share/clavorium/en/en_US.htb"},
     "/usr/share/clavorium/fr/fr_FR.htb"},
    {"EnglishBookLookedForInFrFirst",
     "fr_FR",
     {"/usr/share/clavorium/fr/en_US.htb", "/usr/share/clavorium/en/en_US.htb"},
     "/usr/share/clavorium/fr/en_US.htb"},
    {"CanadianFrenchReadsTheFrenchBook",
     "fr_CA",
     {"/usr/share/clavorium/fr/fr_FR.htb"},
     "/usr/share/clavorium/fr/fr_FR.htb"},
    {"OwnBookOfAVariantFirst",
     "fr_BE",
     {"/usr/share/clavorium/fr/fr_BE.htb", "/usr/share/clavorium/fr/fr_FR.htb"},
     "/usr/share/clavorium/fr/fr_BE.htb"},
    {"GermanFallsBackToTheEnglishFolder",
     "de_DE",
     {"/usr/share/clavorium/en/en_US.htb"},
     "/usr/share/clavorium/en/en_US.htb"},
    {"BritishReadsTheAmericanBook",
     "en_GB",
     {"/usr/share/clavorium/en/en_US.htb"},
     "/usr/share/clavorium/en/en_US.htb"},
    {"NoLocaleIsEnglish",
     "",
     {"/usr/share/clavorium/en/en_US.htb"},
     "/usr/share/clavorium/en/en_US.htb"},
    {"NoBookNamesTheOneInTheUsersLanguage", "fr_FR", {}, "/usr/share/clavorium/fr/fr_FR.htb"},
};

INSTANTIATE_TEST_SUITE_P(Books, HelpBookChoice, ::testing::ValuesIn(kBooks),
                         [](const auto& info) { return std::string(info.param.Name); });

// The folder comes from the language part alone and ends with a slash; an empty locale gives en.
TEST(HelpBook, LanguageFolderIsTheTwoLetterSubFolder)
{
    EXPECT_EQ(LanguageFolderFor("/opt/clavorium", "fr_FR"), "/opt/clavorium/fr/");
    EXPECT_EQ(LanguageFolderFor("/opt/clavorium", "en_US"), "/opt/clavorium/en/");
    EXPECT_EQ(LanguageFolderFor("/opt/clavorium", ""), "/opt/clavorium/en/");
}

// Only the French variants are folded together: fr_CA becomes fr_FR, while de_DE passes through
// unchanged and an empty locale becomes en_US.
TEST(HelpBook, EveryFrenchVariantReadsTheFrenchCatalogue)
{
    EXPECT_EQ(TranslationNameFor("fr_FR"), "fr_FR");
    EXPECT_EQ(TranslationNameFor("fr_CA"), "fr_FR");
    EXPECT_EQ(TranslationNameFor("fr_CH"), "fr_FR");
    EXPECT_EQ(TranslationNameFor("de_DE"), "de_DE");
    EXPECT_EQ(TranslationNameFor(""), "en_US");
}

}  // namespace
