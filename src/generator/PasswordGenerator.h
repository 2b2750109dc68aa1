#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Lower-case letters, upper-case letters, digits, then the special characters.
// The generator relies on this order.
inline constexpr std::string_view PasswordAlphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!()[]?+-=%*$@&";

// The two lengths the website dialog offers.
inline constexpr std::size_t ShortPasswordLength = 20;
inline constexpr std::size_t LongPasswordLength = 36;

// A random password of length characters of PasswordAlphabet holding at least
// one upper-case letter, one digit and one special character. Draws come from
// the system's cryptographic generator. Throws std::invalid_argument when
// length is below 3, std::runtime_error when no random source is available.
std::string GeneratePassword(std::size_t length);
