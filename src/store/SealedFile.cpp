/*
 * Seals a plaintext under a password key, opens it again, and judges a header's costs before they
 * are spent. Opening needs a fixed order: recognise the magic, read and check the header, ask
 * whether the memory may be taken, derive the key, then decrypt. A key fits only the salt and
 * costs it was derived under, so a header and its key travel together, while the nonce changes
 * with each seal. Nothing is shared between calls but the library's one start.
 */
#include "SealedFile.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace {

void EnsureSodium()
{
    // The static runs sodium_init once, even with several threads calling. It returns 0 at first
    // and 1 when already started, so only a negative value is a failure, and that answer is kept
    // for later calls.
    static const bool ready = sodium_init() >= 0;
    if (!ready) {
        throw std::runtime_error("the cryptography library cannot start");
    }
}

std::uint32_t ReadUint32(const unsigned char* at)
{
    // Widened before the shift: a top byte of 128 or more would not fit a signed int. The bytes 0,
    // 0, 1, 0 give 65536.
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

void PutUint32(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

// Field order and widths must match the offsets in ReadSealedHeader: 8 + 1 + 4 + 4 + 16 + 24 = 57
// bytes.
std::string HeaderBytes(const SealedHeader& header)
{
    std::string bytes(Sealed::Magic);
    bytes.push_back(static_cast<char>(header.Layout));
    PutUint32(bytes, header.OpsLimit);
    PutUint32(bytes, header.MemLimitKiB);
    bytes.append(reinterpret_cast<const char*>(header.Salt.data()), header.Salt.size());
    bytes.append(reinterpret_cast<const char*>(header.Nonce.data()), header.Nonce.size());
    return bytes;
}

const unsigned char* Unsigned(std::string_view bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

}  // namespace

bool IsSealedFile(std::string_view bytes)
{
    return bytes.substr(0, Sealed::Magic.size()) == Sealed::Magic;
}

SealedHeaderProblem ReadSealedHeader(std::string_view bytes, SealedHeader& header)
{
    // The shortest whole file is 57 + 16 = 73 bytes, an empty plaintext. The fixed reads below
    // rely on this check.
    if (bytes.size() < Sealed::HeaderSize + Sealed::TagSize) {
        return SealedHeaderProblem::CutShort;
    }
    const unsigned char* at = Unsigned(bytes) + Sealed::Magic.size();
    // Filled in before anything is judged, so the header holds the file's values even when a
    // problem is returned.
    header.Layout = at[0];
    header.OpsLimit = ReadUint32(at + 1);
    header.MemLimitKiB = ReadUint32(at + 5);
    std::memcpy(header.Salt.data(), at + 9, Sealed::SaltSize);
    std::memcpy(header.Nonce.data(), at + 9 + Sealed::SaltSize, Sealed::NonceSize);
    if (header.Layout != Sealed::Layout) {
        return SealedHeaderProblem::UnknownLayout;
    }
    // Below libsodium's own minimums the derivation refuses to run anyway.
    if (header.OpsLimit > Sealed::MaxOpsLimit || header.MemLimitKiB > Sealed::MaxMemLimitKiB ||
        header.OpsLimit < crypto_pwhash_argon2id_OPSLIMIT_MIN ||
        header.MemLimitKiB * std::size_t{1024} < crypto_pwhash_argon2id_MEMLIMIT_MIN) {
        // Also the answer for costs below the minimums, not only for those above the bounds.
        return SealedHeaderProblem::CostTooHigh;
    }
    return SealedHeaderProblem::None;
}

SealedHeader NewSealedHeader()
{
    EnsureSodium();
    SealedHeader header;
    // The nonce stays zero here; SealPlaintext draws it.
    randombytes_buf(header.Salt.data(), header.Salt.size());
    return header;
}

SealedHeader NewSealedHeader(const SealedHeader& keepingHigherCosts)
{
    SealedHeader header = NewSealedHeader();
    // Each cost is raised by itself: 5 and 32768 KiB become 5 and 65536 KiB. The salt is new, so a
    // key derived under the old header does not fit.
    header.OpsLimit = std::max(header.OpsLimit, keepingHigherCosts.OpsLimit);
    header.MemLimitKiB = std::max(header.MemLimitKiB, keepingHigherCosts.MemLimitKiB);
    return header;
}

bool HasWeakCosts(const SealedHeader& header)
{
    return header.OpsLimit < Sealed::OpsLimit || header.MemLimitKiB < Sealed::MemLimitKiB;
}

std::uint64_t PhysicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf answers -1 for what it cannot tell.
    if (pages <= 0 || pageSize <= 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::uint64_t MaxDerivationMemoryBytes(std::uint64_t physicalBytes)
{
    const std::uint64_t bound = std::uint64_t{Sealed::MaxMemLimitKiB} * 1024;
    // With 1 GiB of memory the limit is 512 MiB; with 4 GiB, half would be 2 GiB and the bound of
    // 1 GiB holds.
    return physicalBytes == 0 ? bound : std::min(bound, physicalBytes / 2);
}

bool MemoryAllowsDerivation(const SealedHeader& header, std::uint64_t physicalBytes)
{
    return std::uint64_t{header.MemLimitKiB} * 1024 <= MaxDerivationMemoryBytes(physicalBytes);
}

std::optional<SecretBytes> DeriveSealedKey(std::string_view password, const SealedHeader& header)
{
    EnsureSodium();
    SecretBytes key(Sealed::KeySize);
    // Does not ask MemoryAllowsDerivation itself: the caller does so first.
    if (crypto_pwhash(key.Data(), key.Size(), password.data(), password.size(), header.Salt.data(),
                      header.OpsLimit, static_cast<std::size_t>(header.MemLimitKiB) * 1024,
                      crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return std::nullopt;
    }
    return key;
}

PlainBytes SealPlaintext(std::string_view plaintext, SealedHeader header, const SecretBytes& key)
{
    EnsureSodium();
    // Drawn before the header is written out, because the file must carry the nonce it was
    // enciphered with. A nonce used twice under one key would break the cipher. The header is a
    // copy, so the caller's keeps its old nonce.
    randombytes_buf(header.Nonce.data(), header.Nonce.size());
    PlainBytes file;
    file.reserve(Sealed::HeaderSize + plaintext.size() + Sealed::TagSize);
    file.append(HeaderBytes(header).c_str(), Sealed::HeaderSize);
    // Full size before enciphering: the cipher writes straight behind the header, which is read
    // from the same buffer as associated data.
    file.resize(Sealed::HeaderSize + plaintext.size() + Sealed::TagSize);
    unsigned long long written = 0;
    // Tested first, since the cipher reads 32 key bytes however many there are.
    if (key.Size() != Sealed::KeySize ||
        crypto_aead_xchacha20poly1305_ietf_encrypt(
            reinterpret_cast<unsigned char*>(file.data()) + Sealed::HeaderSize, &written,
            Unsigned(plaintext), plaintext.size(), Unsigned(file), Sealed::HeaderSize, nullptr,
            header.Nonce.data(), key.Data()) != 0) {
        throw std::runtime_error("the data file cannot be sealed");
    }
    file.resize(Sealed::HeaderSize + static_cast<std::size_t>(written));
    return file;
}

std::optional<PlainBytes> OpenSealed(std::string_view file, const SealedHeader& header,
                                     const SecretBytes& key)
{
    EnsureSodium();
    // Keeps the subtraction of the tag size below from wrapping round.
    if (file.size() < Sealed::HeaderSize + Sealed::TagSize || key.Size() != Sealed::KeySize) {
        return std::nullopt;
    }
    const std::string_view cipher = file.substr(Sealed::HeaderSize);
    PlainBytes plaintext(cipher.size() - Sealed::TagSize, '\0');
    unsigned long long length = 0;
    // The header as it stands in the file is the associated data: any changed byte fails.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(plaintext.data()), &length, nullptr, Unsigned(cipher),
            cipher.size(), Unsigned(file), Sealed::HeaderSize, header.Nonce.data(),
            key.Data()) != 0) {
        return std::nullopt;
    }
    plaintext.resize(static_cast<std::size_t>(length));
    return plaintext;
}
