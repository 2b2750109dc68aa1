/*
 * Checks the Blowfish cipher at three levels: single blocks against published results, keys of
 * different lengths, and whole buffers. A context must be initialised with a key before any block
 * goes through it, and the block functions replace the two 32-bit halves in place. The tests
 * convert between these halves, 64-bit numbers and bytes, with the high half on the left.
 */
#include "Blowfish.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Two digits make one byte, so "F0E1" gives two bytes. A single digit left at the end is ignored,
// and std::stoi throws if a pair does not start with a hex digit.
std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Sets up a new context on each call, so no state passes from one key to the next. The block
// 0x0123456789ABCDEF is split into left 0x01234567 and right 0x89ABCDEF, then joined again in the
// same order.
std::uint64_t Encipher(const std::string& key, std::uint64_t block)
{
    BlowfishContext context;
    BlowfishInit(context, 0, 0, key);
    auto left = static_cast<std::uint32_t>(block >> 32);
    auto right = static_cast<std::uint32_t>(block);
    BlowfishEncryptBlock(context, left, right);
    return (std::uint64_t{left} << 32) | right;
}

// Key is hex text that FromHex must turn into bytes, whereas the two blocks are plain numbers.
struct Vector {
    const char* Key;
    std::uint64_t Plain;
    std::uint64_t Cipher;
};

// From the published Blowfish ECB test table.
const Vector kVectors[] = {
    {"0000000000000000", 0x0000000000000000, 0x4EF997456198DD78},
    {"FFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFF, 0x51866FD5B85ECB8A},
    {"3000000000000000", 0x1000000000000001, 0x7D856F9A613063F2},
    {"1111111111111111", 0x1111111111111111, 0x2466DD878B963C9D},
    {"0123456789ABCDEF", 0x1111111111111111, 0x61F9C3802281B096},
    {"1111111111111111", 0x0123456789ABCDEF, 0x7D0CC630AFDA1EC7},
    {"FEDCBA9876543210", 0x0123456789ABCDEF, 0x0ACEAB0FC6A0A28D},
    {"7CA110454A1A6E57", 0x01A1D6D039776742, 0x59C68245EB05282B},
    {"0131D9619DC1376E", 0x5CD54CA83DEF57DA, 0xB1B8CC0B250F09A0},
    {"07A1133E4A0B2686", 0x0248D43806F67172, 0x1730E5778BEA1DA4},
    {"3849674C2602319E", 0x51454B582DDF440A, 0xA25E7856CF2651EB},
    {"04B915BA43FEB5B6", 0x42FD443059577FA2, 0x353882B109CE8F1A},
    {"FEDCBA9876543210", 0xFFFFFFFFFFFFFFFF, 0x6B5C5A9C5D9E0A5A},
};

class BlowfishVectors : public ::testing::TestWithParam<Vector> {};

TEST_P(BlowfishVectors, EnciphersAndDeciphers)
{
    const Vector& v = GetParam();
    EXPECT_EQ(Encipher(FromHex(v.Key), v.Plain), v.Cipher);

    // Deciphering starts from the table's ciphertext and a new context, not from the result above.
    // An error made equally in both directions cannot cancel itself out.
    BlowfishContext context;
    BlowfishInit(context, 0, 0, FromHex(v.Key));
    auto left = static_cast<std::uint32_t>(v.Cipher >> 32);
    auto right = static_cast<std::uint32_t>(v.Cipher);
    BlowfishDecryptBlock(context, left, right);
    EXPECT_EQ((std::uint64_t{left} << 32) | right, v.Plain);
}

INSTANTIATE_TEST_SUITE_P(Published, BlowfishVectors, ::testing::ValuesIn(kVectors),
                         [](const auto& info) { return "Vector" + std::to_string(info.index); });

// Keys of 1 to 24 bytes: prefixes of one long key, plaintext FEDCBA9876543210.
TEST(Blowfish, VariableKeyLengths)
{
    const std::string key = FromHex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
    // Entry n - 1 belongs to the key made of the first n bytes. The loop runs to the key's length,
    // so the table needs exactly one entry for each of its 24 bytes.
    const std::uint64_t expected[] = {
        0xF9AD597C49DB005E, 0xE91D21C1D961A6D6, 0xE9C2B70A1BC65CF3, 0xBE1E639408640F05,
        0xB39E44481BDB1E6E, 0x9457AA83B1928C0D, 0x8BB77032F960629D, 0xE87A244E2CC85E82,
        0x15750E7A4F4EC577, 0x122BA70B3AB64AE0, 0x3A833C9AFFC537F6, 0x9409DA87A90F6BF2,
        0x884F80625060B8B4, 0x1F85031C19E11968, 0x79D9373A714CA34F, 0x93142887EE3BE15C,
        0x03429E838CE2D14B, 0xA4299E27469FF67B, 0xAFD5AED1C1BC96A8, 0x10851C0E3858DA9F,
        0xE6F51ED79B9DB21F, 0x64A6E14AFD36B46F, 0x80C7D7D45A5479AD, 0x05044B62FA52D080,
    };
    for (std::size_t n = 1; n <= key.size(); ++n) {
        EXPECT_EQ(Encipher(key.substr(0, n), 0xFEDCBA9876543210), expected[n - 1]) << n << " bytes";
    }
}

TEST(Blowfish, BuffersAreBigEndianEcbAndLeaveAPartialBlock)
{
    BlowfishContext context;
    // No key is passed, and the test does not depend on which one applies: it compares the buffer
    // functions with the block function under the same context.
    BlowfishInit(context, 0, 0);
    EXPECT_EQ(context.InitialVector[0], 0u);
    EXPECT_EQ(context.InitialVectorCopy[1], 0u);

    // Two equal blocks, then three bytes that are no block.
    std::string buffer = "\x01\x02\x03\x04\x05\x06\x07\x08\x01\x02\x03\x04\x05\x06\x07\x08xyz";
    // The first eight bytes of the buffer, read with the most significant byte first.
    std::uint32_t left = 0x01020304;
    std::uint32_t right = 0x05060708;
    BlowfishEncryptBlock(context, left, right);

    auto* data = reinterpret_cast<unsigned char*>(buffer.data());
    // Of the 19 bytes, two blocks of eight are enciphered and the last three stay as they are.
    // Equal blocks give equal results because no block is chained to the one before.
    BlowfishEncipherBuffer(context, data, buffer.size());
    EXPECT_EQ(buffer.substr(0, 8), buffer.substr(8, 8));
    // The first byte of the buffer is the highest byte of the left half, and the eighth is the
    // lowest byte of the right half.
    EXPECT_EQ(data[0], left >> 24);
    EXPECT_EQ(data[3], left & 0xFF);
    EXPECT_EQ(data[4], right >> 24);
    EXPECT_EQ(data[7], right & 0xFF);
    EXPECT_EQ(buffer.substr(16), "xyz");

    BlowfishDecipherBuffer(context, data, buffer.size());
    EXPECT_EQ(buffer,
              std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x01\x02\x03\x04\x05\x06\x07\x08xyz"));
}

TEST(Blowfish, DataFileKeyIsTheBuildSetting)
{
    // Only the length of the key is checked, so the test holds for any key of eight bytes.
    EXPECT_EQ(DataFileKey().size(), 8u);
}

}  // namespace
