#include "WipeString.h"

#include <gtest/gtest.h>

namespace {

struct WipeCase {
    const char* Name;
    wxString Text;
};

class Wiped : public ::testing::TestWithParam<WipeCase> {};

TEST_P(Wiped, LeavesZerosWhereTheCharactersWere)
{
    wxString text = GetParam().Text;
    const std::size_t length = text.length();
    // The buffer stays allocated after clear(), in the string or on the heap: what it
    // holds afterwards is what a memory dump would find.
    const wchar_t* buffer = text.wc_str();
    WipeString(text);
    EXPECT_TRUE(text.empty());
    for (std::size_t i = 0; i < length; ++i) {
        EXPECT_EQ(buffer[i], L'\0') << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Wiped,
    ::testing::Values(WipeCase{"Empty", ""}, WipeCase{"Short", "pw"},
                      WipeCase{"Long", wxString('s', 300)},
                      WipeCase{"BeyondAscii",
                               wxString::FromUTF8("mot de passe \xC3\xA9t\xC3\xA9")}),
    [](const ::testing::TestParamInfo<WipeCase>& info) { return info.param.Name; });

}  // namespace
