#include "PasswordGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>
#include <set>
#include <stdexcept>

namespace {

bool HasAny(const std::string& text, std::string_view set)
{
    return text.find_first_of(set) != std::string::npos;
}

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
    EXPECT_EQ(placed.size(), 9u);
}

class ForcedClasses : public ::testing::TestWithParam<std::size_t> {};

// The three forced characters take three random places: each class then turns
// up at each position as often as a forced place plus the random fill give
// it. Forced characters that kept to the first places would show there far
// more often, and elsewhere less.
TEST_P(ForcedClasses, ReachEveryPositionEquallyOften)
{
    const std::size_t length = GetParam();
    constexpr int draws = 30000;
    const std::string_view classes[] = {Upper, Digits, Specials};
    std::vector<std::array<int, 3>> counts(length, std::array<int, 3>{});
    for (int draw = 0; draw < draws; ++draw) {
        const std::string password = GeneratePassword(length);
        for (std::size_t at = 0; at < length; ++at) {
            for (std::size_t c = 0; c < 3; ++c) {
                counts[at][c] += classes[c].find(password[at]) != std::string_view::npos ? 1 : 0;
            }
        }
    }
    const double forced = 1.0 / static_cast<double>(length);
    const double filled = 1.0 - 3.0 * forced;
    for (std::size_t at = 0; at < length; ++at) {
        for (std::size_t c = 0; c < 3; ++c) {
            const double expected = forced + filled * static_cast<double>(classes[c].size()) / 76.0;
            // About ten standard deviations: never a chance failure.
            EXPECT_NEAR(counts[at][c] / static_cast<double>(draws), expected, 0.028)
                << "class " << c << " at position " << at;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothLengths, ForcedClasses,
                         ::testing::Values(ShortPasswordLength, LongPasswordLength),
                         [](const auto& info) { return "Length" + std::to_string(info.param); });

TEST(GeneratePassword, TwoCallsInARowDiffer)
{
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
