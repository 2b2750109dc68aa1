#pragma once

#include "SecretBytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The primitives of the KeePass format: OpenSSL's hashes and AES, libsodium's
// stream ciphers and libargon2's Argon2d and Argon2id.
namespace Kdbx::Crypto {

SecretBytes Sha256(std::string_view a, std::string_view b = {}, std::string_view c = {});
SecretBytes Sha512(std::string_view a, std::string_view b = {}, std::string_view c = {});
std::string HmacSha256(std::string_view key, std::string_view a, std::string_view b = {},
                       std::string_view c = {});

// Nothing when the padding is wrong (a wrong key, or damage).
std::optional<PlainBytes> AesCbcDecrypt(std::string_view key, std::string_view iv,
                                        std::string_view data);
PlainBytes AesCbcEncrypt(std::string_view key, std::string_view iv, std::string_view data);
// ChaCha20 with a 96-bit nonce from block 0; the same call enciphers and deciphers.
void ChaCha20Xor(std::string_view key, std::string_view nonce, char* data, std::size_t size);

// 32 bytes of KeePass's AES-KDF: rounds of AES-256-ECB under seed, then SHA-256.
SecretBytes AesKdf(std::string_view composite, std::string_view seed, std::uint64_t rounds);

enum class Argon2Kind { D, Id };
struct Argon2Parameters {
    Argon2Kind Kind = Argon2Kind::Id;
    std::string Salt;
    std::uint32_t Parallelism = 1;
    std::uint64_t MemoryBytes = 0;
    std::uint64_t Iterations = 0;
    std::uint32_t Version = 0x13;
    std::string Secret;
    std::string AssociatedData;
};
// Nothing when libargon2 refuses (out of memory, a parameter out of its range).
std::optional<SecretBytes> Argon2(std::string_view composite, const Argon2Parameters& p);

// The protected values' one keystream, for the whole document in order.
class InnerStream {
public:
    enum class Kind { None, Salsa20, ChaCha20 };
    InnerStream() = default;
    InnerStream(Kind kind, std::string_view key);
    void Xor(char* data, std::size_t size);
    Kind Which() const { return Cipher; }

private:
    void NextBlock();
    Kind Cipher = Kind::None;
    SecretBytes Key;
    std::string Nonce;
    std::uint64_t Block = 0;
    unsigned char Stream[64]{};
    std::size_t Used = 64;
};

std::string RandomBytes(std::size_t size);

// Base64 of the standard alphabet, white space ignored; nothing when it does not decode.
std::optional<PlainBytes> FromBase64(std::string_view text);
PlainBytes ToBase64(std::string_view bytes);

}  // namespace Kdbx::Crypto
