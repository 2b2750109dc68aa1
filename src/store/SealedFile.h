#pragma once

#include "SecretBytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The sealed data file: a header of 57 bytes, then the FV1.11 plaintext
// enciphered with XChaCha20-Poly1305 under a key derived from the application
// password with Argon2id. The whole header is authenticated with it.
//
//   0-7    "CLAVSEAL"
//   8      layout number, 1
//   9-12   Argon2id opslimit, uint32 little-endian
//   13-16  Argon2id memlimit in KiB, uint32 little-endian
//   17-32  salt
//   33-56  nonce
//   57-    ciphertext and its 16-byte tag
namespace Sealed {
constexpr std::string_view Magic = "CLAVSEAL";
constexpr std::uint8_t Layout = 1;
constexpr std::size_t SaltSize = 16;
constexpr std::size_t NonceSize = 24;
constexpr std::size_t HeaderSize = 57;
constexpr std::size_t TagSize = 16;
constexpr std::size_t KeySize = 32;
// What this version writes.
constexpr std::uint32_t OpsLimit = 3;
constexpr std::uint32_t MemLimitKiB = 65536;
// Beyond these a file is not ours to open: opening it could take minutes or
// all the memory there is.
constexpr std::uint32_t MaxOpsLimit = 20;
constexpr std::uint32_t MaxMemLimitKiB = 1024 * 1024;
}  // namespace Sealed

struct SealedHeader {
    std::uint8_t Layout = Sealed::Layout;
    std::uint32_t OpsLimit = Sealed::OpsLimit;
    std::uint32_t MemLimitKiB = Sealed::MemLimitKiB;
    std::array<unsigned char, Sealed::SaltSize> Salt{};
    std::array<unsigned char, Sealed::NonceSize> Nonce{};
};

// True when the bytes begin with the sealed layout's magic.
bool IsSealedFile(std::string_view bytes);

enum class SealedHeaderProblem { None, CutShort, UnknownLayout, CostTooHigh };
// Reads the header of a file that IsSealedFile accepts.
SealedHeaderProblem ReadSealedHeader(std::string_view bytes, SealedHeader& header);

// A header for a new password: fresh salt, this version's costs, or the
// given header's where they are higher.
SealedHeader NewSealedHeader();
SealedHeader NewSealedHeader(const SealedHeader& keepingHigherCosts);

// True when a header's costs fall short of what this version writes, in either
// of the two: the next save gives such a file a fresh salt and those costs.
bool HasWeakCosts(const SealedHeader& header);

// The memory of this computer, in bytes; 0 when it cannot be told.
std::uint64_t PhysicalMemoryBytes();
// The most memory a derivation may take on a computer of physicalBytes: half
// of it, so that opening a file never pushes the rest of the system into
// swap, and never more than the sealed layout's bound; unknown memory (0)
// leaves that bound. KeePass files are held to it too.
std::uint64_t MaxDerivationMemoryBytes(std::uint64_t physicalBytes);
// Whether a derivation may take the memory a header asks for, on a computer
// of physicalBytes, as MaxDerivationMemoryBytes bounds it.
bool MemoryAllowsDerivation(const SealedHeader& header, std::uint64_t physicalBytes);

// The Argon2id key of a password (its UTF-8 bytes) under a header's salt and
// costs; nothing when the derivation cannot run (not enough memory).
std::optional<SecretBytes> DeriveSealedKey(std::string_view password, const SealedHeader& header);

// The whole file: the header with a fresh nonce, then the ciphertext. Throws
// std::runtime_error when the cipher refuses.
PlainBytes SealPlaintext(std::string_view plaintext, SealedHeader header, const SecretBytes& key);

// The plaintext, or nothing when the tag does not verify: a wrong key or a
// changed byte anywhere in the file.
std::optional<PlainBytes> OpenSealed(std::string_view file, const SealedHeader& header,
                                     const SecretBytes& key);
