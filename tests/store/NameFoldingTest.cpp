/*
 * Checks that names which differ only in case fold to the same text and that other names stay
 * apart, whatever the locale of the process. Each pair of names is combined with each locale. The
 * fixture sets the locale before the test and puts the old one back afterwards, as it is shared by
 * the whole process.
 */
#include "NameFolding.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <tuple>

namespace {

struct FoldCase {
    const char* Name;
    const char* A;  // UTF-8
    const char* B;
    bool Same;
};

// The fold must not follow LC_CTYPE: each case runs under several locales,
// whether the system has them or not.
class Folding : public ::testing::TestWithParam<std::tuple<FoldCase, const char*>> {
protected:
    void SetUp() override
    {
        // With a null locale this only asks for the current one. The answer is copied into a
        // string because a later setlocale call may overwrite it.
        Previous = std::setlocale(LC_ALL, nullptr);
        // When the system lacks the locale, the call changes nothing and the case runs under the
        // current one.
        std::setlocale(LC_ALL, std::get<1>(GetParam()));
    }
    void TearDown() override { std::setlocale(LC_ALL, Previous.c_str()); }
    std::string Previous;
};

TEST_P(Folding, IsTheSameUnderEveryLocale)
{
    const FoldCase& c = std::get<0>(GetParam());
    const wxString a = wxString::FromUTF8(c.A);
    const wxString b = wxString::FromUTF8(c.B);
    EXPECT_EQ(FoldName(a) == FoldName(b), c.Same);
    // One character folds to one character, which is why sharp s cannot become "ss" and does not
    // match STRASSE.
    EXPECT_EQ(FoldName(a).length(), a.length());
    // Folding a folded name changes nothing, so it does no harm to fold twice.
    EXPECT_EQ(FoldName(FoldName(a)), FoldName(a));
}

INSTANTIATE_TEST_SUITE_P(
    Names, Folding,
    ::testing::Combine(
        ::testing::Values(
            FoldCase{"Ascii", "Shop Online", "sHOP oNLINE", true},
            FoldCase{"AsciiDiffers", "Shop", "Shops", false},
            FoldCase{"Eclair",
                     "\xC3\x89"
                     "clair",
                     "\xC3\xA9"
                     "clair",
                     true},
            FoldCase{"Ete", "\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", true},
            FoldCase{"AccentsStayDistinct", "\xC3\xA9t\xC3\xA9", "ete", false},
            FoldCase{"Latin1", "\xC3\x80\xC3\x86\xC3\x87\xC3\x98\xC3\x9E",
                     "\xC3\xA0\xC3\xA6\xC3\xA7\xC3\xB8\xC3\xBE", true},
            FoldCase{"TimesAndDivideAreNoLetters", "\xC3\x97", "\xC3\xB7", false},
            FoldCase{"Windows1252Extras", "\xC5\x92\xC5\xA0\xC5\xBD\xC5\xB8",
                     "\xC5\x93\xC5\xA1\xC5\xBE\xC3\xBF", true},
            FoldCase{"LatinExtendedAOddPairs",
                     "\xC5\x81\xC3\xB3"
                     "d\xC5\xBA",
                     "\xC5\x82\xC3\xB3"
                     "d\xC5\xBA",
                     true},
            FoldCase{"SharpSStaysOneCharacter",
                     "Stra\xC3\x9F"
                     "e",
                     "STRASSE", false},
            FoldCase{"CapitalSharpS",
                     "STRA\xE1\xBA\x9E"
                     "E",
                     "stra\xC3\x9F"
                     "e",
                     true},
            FoldCase{"Greek", "\xCE\x91\xCE\x98\xCE\x89\xCE\x9D\xCE\x91",
                     "\xCE\xB1\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1", true},
            FoldCase{"FinalSigma", "\xCE\xA3\xCE\xA3", "\xCF\x83\xCF\x82", true},
            FoldCase{"Cyrillic", "\xD0\x9C\xD0\x9E\xD0\xA1\xD0\x9A\xD0\x92\xD0\x90 \xD0\x81",
                     "\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \xD1\x91", true},
            FoldCase{"DottedCapitalIStays", "\xC4\xB0", "i", false}),
        ::testing::Values("C", "C.UTF-8", "fr_FR.UTF-8", "tr_TR.UTF-8")),
    [](const auto& info) {
        std::string locale = std::get<1>(info.param);
        // GoogleTest allows only letters, digits and underscores in a test name, so fr_FR.UTF-8
        // becomes fr_FR_UTF_8.
        for (char& c : locale) {
            if (c == '.' || c == '-') {
                c = '_';
            }
        }
        return std::string(std::get<0>(info.param).Name) + "_" + locale;
    });

}  // namespace
