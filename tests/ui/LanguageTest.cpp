#include "Language.h"

#include <gtest/gtest.h>

TEST(LocaleNameFromEnvironment, TakesTheFirstSetVariableWithoutItsEncoding)
{
    EXPECT_EQ(LocaleNameFromEnvironment("", "", "fr_CA.UTF-8"), "fr_CA");
    EXPECT_EQ(LocaleNameFromEnvironment("", "fr_BE.UTF-8@euro", "en_US.UTF-8"), "fr_BE");
    EXPECT_EQ(LocaleNameFromEnvironment("de_DE.UTF-8", "fr_FR.UTF-8", "fr_FR.UTF-8"), "de_DE");
    EXPECT_EQ(LocaleNameFromEnvironment("", "", "C.UTF-8"), "");
    EXPECT_EQ(LocaleNameFromEnvironment("", "", ""), "");
}
