// The password typed at the terminal: decoded, and wiped where it lay.
#include "PasswordReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <new>
#include <string>

namespace {

struct DecodeCase {
    const char* Name;
    std::string Line;
    PasswordInput::Status Outcome;
    wxString Password;
};

class Decoded : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decoded, AsTheLineSays)
{
    const DecodeCase& c = GetParam();
    const PasswordInput input = DecodePassword(c.Line);
    EXPECT_EQ(input.Outcome, c.Outcome);
    EXPECT_EQ(input.Password, c.Password);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Decoded,
    ::testing::Values(
        DecodeCase{"Empty", "", PasswordInput::Status::Read, ""},
        DecodeCase{"Ascii", "pw 1", PasswordInput::Status::Read, "pw 1"},
        DecodeCase{"BeyondAscii", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", PasswordInput::Status::Read,
                   wxString(L"\u00e9t\u00e9 \u20ac")},
        DecodeCase{"Long", std::string(300, 's'), PasswordInput::Status::Read, wxString('s', 300)},
        DecodeCase{"Latin1", "\xE9t\xE9", PasswordInput::Status::NotUtf8, ""},
        DecodeCase{"CutInTheMiddle", "pw\xE2\x82", PasswordInput::Status::NotUtf8, ""}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.Name; });

bool Holds(const unsigned char* bytes, std::size_t size, const wchar_t* text)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(text);
    const auto* end = begin + std::wcslen(text) * sizeof(wchar_t);
    return std::search(bytes, bytes + size, begin, end) != bytes + size;
}

// A short password lies inside the object itself: what its storage holds
// once it has gone is what a memory dump would find.
TEST(PasswordInputWipe, LeavesNothingWhereItLayWhenItGoes)
{
    alignas(PasswordInput) unsigned char storage[sizeof(PasswordInput)];
    auto* input = new (storage) PasswordInput(DecodePassword("pw"));
    ASSERT_TRUE(Holds(storage, sizeof storage, L"pw"));
    input->~PasswordInput();
    EXPECT_FALSE(Holds(storage, sizeof storage, L"pw"));
}

// Handed on, it leaves no copy behind in the one it came from.
TEST(PasswordInputWipe, LeavesNothingInTheOneItWasMovedFrom)
{
    PasswordInput first = DecodePassword(std::string(300, 's'));
    const wchar_t* buffer = first.Password.wc_str();
    const PasswordInput second(std::move(first));
    EXPECT_EQ(second.Password, wxString('s', 300));
    EXPECT_TRUE(first.Password.empty());
    // clear() keeps the buffer: it is still the moved-from string's own.
    for (std::size_t i = 0; i < 300; ++i) {
        ASSERT_EQ(buffer[i], L'\0') << i;
    }
}

}  // namespace
