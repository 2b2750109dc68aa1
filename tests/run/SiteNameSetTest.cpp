/*
 * Checks that a set of taken site names ignores letter case, counts how many sites bear a name so
 * that it is free only after the last is removed, and never counts an empty name as taken.
 */
#include "SiteNameSet.h"

#include <gtest/gtest.h>

namespace {

TEST(SiteNameSet, HoldsANameInAnyLetterCase)
{
    const SiteNameSet names({"Shop", L"\u00c9t\u00e9"});
    EXPECT_TRUE(names.Holds("SHOP"));
    EXPECT_TRUE(names.Holds(L"\u00e9T\u00c9"));
    EXPECT_FALSE(names.Holds("Shops"));
    EXPECT_FALSE(names.Holds("Bank"));
}

TEST(SiteNameSet, ANameStaysTakenWhileASiteBearsIt)
{
    SiteNameSet names({"Shop", "SHOP"});  // an old file may hold both
    names.Remove("Shop");
    EXPECT_TRUE(names.Holds("shop"));
    names.Remove("SHOP");
    EXPECT_FALSE(names.Holds("shop"));
    names.Remove("shop");  // no longer there: nothing happens
    names.Add("Shop");
    EXPECT_TRUE(names.Holds("shop"));
}

TEST(SiteNameSet, ANamelessSiteTakesNoName)
{
    const SiteNameSet names({""});
    EXPECT_FALSE(names.Holds(""));
}

}  // namespace
