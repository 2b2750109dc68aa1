/*
 * Checks where SecretBytes places its memory, through raw addresses and the page size, and that
 * its contents survive copying and moving while the source of a move ends up empty.
 */
#include "SecretBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <unistd.h>

namespace {

std::uintptr_t PageOf(const unsigned char* address)
{
    return reinterpret_cast<std::uintptr_t>(address) / static_cast<std::uintptr_t>(getpagesize());
}

// Each secret has pages of its own, right against a guard page: unlocking one
// never unlocks another, and reading past its end faults.
TEST(SecretBytes, EachEndsAgainstAGuardPageOfItsOwn)
{
    const SecretBytes first(std::string_view("first"));
    const SecretBytes second(std::string_view("second"));
    const auto end = [](const SecretBytes& secret) {
        // One past the last byte; a remainder of 0 at 26 and 27 means the next byte lies on a new
        // page.
        return reinterpret_cast<std::uintptr_t>(secret.Data()) + secret.Size();
    };
    const auto page = static_cast<std::uintptr_t>(getpagesize());
    EXPECT_EQ(end(first) % page, 0u);
    EXPECT_EQ(end(second) % page, 0u);
    EXPECT_NE(PageOf(first.Data()), PageOf(second.Data()));
}

TEST(SecretBytes, CopiesAndMovesKeepTheBytes)
{
    SecretBytes original(std::string_view("key bytes"));
    const SecretBytes copy(original);
    SecretBytes moved(std::move(original));
    EXPECT_TRUE(original.Empty());
    EXPECT_EQ(copy.View(), "key bytes");
    EXPECT_TRUE(moved.Equals("key bytes"));
    // A size alone gives that many zero bytes, and assigning it replaces the nine bytes held
    // before.
    moved = SecretBytes(std::size_t{4});
    EXPECT_EQ(moved.View(), std::string_view("\0\0\0\0", 4));
    moved.Clear();
    EXPECT_TRUE(moved.Empty());
}

}  // namespace
