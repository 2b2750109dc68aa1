/*
 * Checks GeneratePassword by drawing many passwords and judging the results together, since no
 * single draw can be predicted. The class views are cut from PasswordAlphabet by position, so the
 * other tests rest on the alphabet keeping its order. Length 3 serves as the tightest case: one
 * position for each forced class (upper-case letters, digits, specials) and none left over.
 */
#include "PasswordGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace {

bool HasAny(const std::string& text, std::string_view set)
{
    return text.find_first_of(set) != std::string::npos;
}

// Lower-case letters take positions 0 to 25, upper-case 26 to 51, digits 52 to 61 and the 14
// specials 62 to 75.
const std::string_view Upper = PasswordAlphabet.substr(26, 26);
const std::string_view Digits = PasswordAlphabet.substr(52, 10);
const std::string_view Specials = PasswordAlphabet.substr(62);

}  // namespace

TEST(PasswordAlphabet, HoldsTheFourClassesInOrder)
{
    EXPECT_EQ(PasswordAlphabet.size(), 76u);
    EXPECT_EQ(Upper, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(Digits, "0123456789");
    EXPECT_EQ(Specials, "!()[]?+-=%*$@&");
}

TEST(GeneratePassword, AlwaysHoldsEveryForcedClassAndOnlyAlphabetCharacters)
{
    for (const std::size_t length : {ShortPasswordLength, LongPasswordLength, std::size_t{3}}) {
        std::set<char> seen;
        // So many draws make a reachable character very unlikely to be missed; at length 3 there
        // are 26 + 10 + 14 = 50 of them.
        for (int draw = 0; draw < 3000; ++draw) {
            const std::string password = GeneratePassword(length);
            ASSERT_EQ(password.size(), length);
            ASSERT_EQ(password.find_first_not_of(PasswordAlphabet), std::string::npos) << password;
            ASSERT_TRUE(HasAny(password, Upper)) << password;
            ASSERT_TRUE(HasAny(password, Digits)) << password;
            ASSERT_TRUE(HasAny(password, Specials)) << password;
            seen.insert(password.begin(), password.end());
        }
        // Every character of the alphabet turns up, except lower-case letters
        // when each position is taken by a forced class.
        EXPECT_EQ(seen.size(), length == 3 ? 50u : PasswordAlphabet.size()) << length;
    }
}

TEST(GeneratePassword, ForcedCharactersLandAnywhere)
{
    // With length 3 each class holds exactly one position; all of them must
    // be reachable by each class.
    std::set<std::pair<char, std::size_t>> placed;
    for (int draw = 0; draw < 2000; ++draw) {
        const std::string password = GeneratePassword(3);
        for (std::size_t i = 0; i < 3; ++i) {
            const char kind = HasAny(std::string(1, password[i]), Upper)    ? 'U'
                              : HasAny(std::string(1, password[i]), Digits) ? 'D'
                                                                            : 'S';
            placed.insert({kind, i});
        }
    }
    // Three kinds in three positions give nine pairs; a class tied to one place would leave fewer.
    EXPECT_EQ(placed.size(), 9u);
}

TEST(GeneratePassword, TwoCallsInARowDiffer)
{
    // Length 3 is left out: it allows just 26 * 10 * 14 * 6 = 21840 passwords, so two equal ones
    // in a row could come up by chance.
    for (const std::size_t length : {ShortPasswordLength, LongPasswordLength}) {
        EXPECT_NE(GeneratePassword(length), GeneratePassword(length));
    }
}

TEST(GeneratePassword, RefusesLengthsWithoutRoomForTheClasses)
{
    for (const std::size_t length : {0, 1, 2}) {
        EXPECT_THROW(GeneratePassword(length), std::invalid_argument) << length;
    }
}
