#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Blowfish, 16 rounds, ECB: every block is enciphered on its own.
struct BlowfishContext {
    std::uint32_t InitialVector[2];
    std::uint32_t InitialVectorCopy[2];  // kept for layout; no block operation reads either
    std::uint32_t P[18];
    std::uint32_t S[4][256];
};

// The data-file key, fixed at build time.
std::string_view DataFileKey();

// Key schedule with any key of 1 to 56 bytes, taken cyclically.
void BlowfishInit(BlowfishContext& context, std::uint32_t iv0, std::uint32_t iv1,
                  std::string_view key);
// Key schedule with the data-file key.
void BlowfishInit(BlowfishContext& context, std::uint32_t iv0, std::uint32_t iv1);

void BlowfishEncryptBlock(const BlowfishContext& context, std::uint32_t& left,
                          std::uint32_t& right);
void BlowfishDecryptBlock(const BlowfishContext& context, std::uint32_t& left,
                          std::uint32_t& right);

// Whole 8-byte blocks of the buffer, in place, words packed big-endian.
// A trailing partial block is left as it is.
void BlowfishEncipherBuffer(const BlowfishContext& context, unsigned char* data, std::size_t size);
void BlowfishDecipherBuffer(const BlowfishContext& context, unsigned char* data, std::size_t size);
