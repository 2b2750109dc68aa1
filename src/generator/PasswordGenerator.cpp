/*
 * Fills every position from the whole alphabet, then overwrites three distinct positions with one
 * upper-case letter, one digit and one special character. The random source is made ready before
 * the first draw, because Draw has no way to report a failure.
 */
#include "PasswordGenerator.h"

#include <sodium.h>

#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Offsets into PasswordAlphabet where each class begins, which is also where the one before it
// ends; changing the alphabet's order or sizes means changing these.
constexpr std::size_t UpperStart = 26;
constexpr std::size_t DigitStart = 52;
constexpr std::size_t SpecialStart = 62;

// An unbiased draw in [0, bound).
std::size_t Draw(std::size_t bound)
{
    return randombytes_uniform(static_cast<std::uint32_t>(bound));
}

char DrawFrom(std::size_t first, std::size_t end)
{
    return PasswordAlphabet[first + Draw(end - first)];
}

void EnsureRandomSource()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready) {
        throw std::runtime_error("no random source for passwords");
    }
}

}  // namespace

std::string GeneratePassword(std::size_t length)
{
    if (length < 3) {
        throw std::invalid_argument("a password needs room for three character classes");
    }
    EnsureRandomSource();

    std::string password;
    password.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        password += DrawFrom(0, PasswordAlphabet.size());
    }

    // Three distinct positions, so no forced character overwrites another.
    std::vector<std::size_t> positions(length);
    std::iota(positions.begin(), positions.end(), std::size_t{0});
    // With length 20 the draws cover 20, 19 and then 18 slots, each starting at i, so a position
    // already chosen is not drawn again.
    for (std::size_t i = 0; i < 3; ++i) {
        std::swap(positions[i], positions[i + Draw(length - i)]);
    }
    password[positions[0]] = DrawFrom(UpperStart, DigitStart);
    password[positions[1]] = DrawFrom(DigitStart, SpecialStart);
    password[positions[2]] = DrawFrom(SpecialStart, PasswordAlphabet.size());
    return password;
}
