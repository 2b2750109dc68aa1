#include "SecretBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <unistd.h>

namespace {

std::uintptr_t PageOf(const unsigned char* address)
{
    return reinterpret_cast<std::uintptr_t>(address) / static_cast<std::uintptr_t>(getpagesize());
}

// Unlocking one secret's page must never unlock another's.
TEST(SecretBytes, TwoSecretsNeverShareAPage)
{
    const SecretBytes first(std::string_view("first"));
    const SecretBytes second(std::string_view("second"));
    EXPECT_NE(PageOf(first.Data()), PageOf(second.Data()));
    EXPECT_NE(PageOf(first.Data()), PageOf(second.Data() + second.Size() - 1));
}

TEST(SecretBytes, CopiesAndMovesKeepTheBytes)
{
    SecretBytes original(std::string_view("key bytes"));
    const SecretBytes copy(original);
    SecretBytes moved(std::move(original));
    EXPECT_TRUE(original.Empty());
    EXPECT_EQ(copy.View(), "key bytes");
    EXPECT_TRUE(moved.Equals("key bytes"));
    moved = SecretBytes(std::size_t{4});
    EXPECT_EQ(moved.View(), std::string_view("\0\0\0\0", 4));
    moved.Clear();
    EXPECT_TRUE(moved.Empty());
}

}  // namespace
