/*
 * Enciphers and deciphers byte buffers with Blowfish. The key schedule must fill a context first;
 * the block and buffer functions then only read it, so one context serves both directions. Buffers
 * are worked on in place, two big-endian words to a block.
 */
#include "Blowfish.h"

#include "BuildSettings.h"

#include <cstring>

namespace {

#include "BlowfishTables.inc"

inline std::uint32_t F(const BlowfishContext& c, std::uint32_t x)
{
    // The sums must wrap modulo 2^32, as unsigned arithmetic does, and the order add, xor, add is
    // part of the cipher.
    return ((c.S[0][x >> 24] + c.S[1][(x >> 16) & 0xFF]) ^ c.S[2][(x >> 8) & 0xFF]) +
           c.S[3][x & 0xFF];
}

inline std::uint32_t LoadBigEndian(const unsigned char* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

inline void StoreBigEndian(std::uint32_t v, unsigned char* p)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

}  // namespace

std::string_view DataFileKey()
{
    // sizeof counts the literal's terminating zero, hence 9 for 8 characters.
    static_assert(sizeof(CLAVORIUM_DATA_FILE_KEY) == 9, "the data-file key has 8 characters");
    return CLAVORIUM_DATA_FILE_KEY;
}

void BlowfishEncryptBlock(const BlowfishContext& c, std::uint32_t& left, std::uint32_t& right)
{
    std::uint32_t l = left;
    std::uint32_t r = right;
    // Two rounds a pass, with l and r trading roles, so the halves need no swap between rounds.
    for (int i = 0; i < 16; i += 2) {
        l ^= c.P[i];
        r ^= F(c, l);
        r ^= c.P[i + 1];
        l ^= F(c, r);
    }
    l ^= c.P[16];
    r ^= c.P[17];
    // The halves leave crosswise: decryption then meets the half masked with P[17] on its left and
    // can run the same steps with P reversed.
    left = r;
    right = l;
}

void BlowfishDecryptBlock(const BlowfishContext& c, std::uint32_t& left, std::uint32_t& right)
{
    std::uint32_t l = left;
    std::uint32_t r = right;
    for (int i = 17; i > 1; i -= 2) {
        l ^= c.P[i];
        r ^= F(c, l);
        r ^= c.P[i - 1];
        l ^= F(c, r);
    }
    l ^= c.P[1];
    r ^= c.P[0];
    left = r;
    right = l;
}

void BlowfishInit(BlowfishContext& c, std::uint32_t iv0, std::uint32_t iv1, std::string_view key)
{
    c.InitialVector[0] = c.InitialVectorCopy[0] = iv0;
    c.InitialVector[1] = c.InitialVectorCopy[1] = iv1;
    std::memcpy(c.P, kInitialP, sizeof c.P);
    std::memcpy(c.S, kInitialS, sizeof c.S);

    // With an 8-byte key, P[0] takes bytes 0 to 3, P[1] bytes 4 to 7, and P[2] starts again at
    // byte 0.
    std::size_t k = 0;
    for (auto& p : c.P) {
        std::uint32_t word = 0;
        for (int b = 0; b < 4; ++b) {
            word = (word << 8) | static_cast<unsigned char>(key[k]);
            k = (k + 1) % key.size();
        }
        p ^= word;
    }

    // l and r carry over from call to call, and each call already uses the entries replaced so
    // far, so P must be filled before S and both in index order: 9 + 512 = 521 encryptions.
    std::uint32_t l = 0;
    std::uint32_t r = 0;
    for (int i = 0; i < 18; i += 2) {
        BlowfishEncryptBlock(c, l, r);
        c.P[i] = l;
        c.P[i + 1] = r;
    }
    for (auto& box : c.S) {
        for (int i = 0; i < 256; i += 2) {
            BlowfishEncryptBlock(c, l, r);
            box[i] = l;
            box[i + 1] = r;
        }
    }
}

void BlowfishInit(BlowfishContext& c, std::uint32_t iv0, std::uint32_t iv1)
{
    BlowfishInit(c, iv0, iv1, DataFileKey());
}

void BlowfishEncipherBuffer(const BlowfishContext& c, unsigned char* data, std::size_t size)
{
    for (std::size_t at = 0; at + 8 <= size; at += 8) {
        std::uint32_t l = LoadBigEndian(data + at);
        std::uint32_t r = LoadBigEndian(data + at + 4);
        BlowfishEncryptBlock(c, l, r);
        StoreBigEndian(l, data + at);
        StoreBigEndian(r, data + at + 4);
    }
}

void BlowfishDecipherBuffer(const BlowfishContext& c, unsigned char* data, std::size_t size)
{
    for (std::size_t at = 0; at + 8 <= size; at += 8) {
        std::uint32_t l = LoadBigEndian(data + at);
        std::uint32_t r = LoadBigEndian(data + at + 4);
        BlowfishDecryptBlock(c, l, r);
        StoreBigEndian(l, data + at);
        StoreBigEndian(r, data + at + 4);
    }
}
