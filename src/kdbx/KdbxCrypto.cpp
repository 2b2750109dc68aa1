/*
 * Wraps OpenSSL, libsodium and libargon2 so that the rest of the reader and writer deals in string
 * views, PlainBytes and SecretBytes. The functions are stateless, while InnerStream keeps a
 * position in its keystream from one call to the next. Input that may come from a bad file or a
 * wrong key gives nullopt in AesCbcDecrypt, Argon2 and FromBase64; elsewhere a refused operation
 * that is checked for throws std::runtime_error. AesKdf and InnerStream take their keys from the
 * hashes defined above them.
 */
#include "KdbxCrypto.h"

#include <argon2.h>
#include <openssl/evp.h>
#include <sodium.h>

#include <memory>
#include <stdexcept>

namespace Kdbx::Crypto {

namespace {

// Lets a unique_ptr free the context on the early returns and throws as well.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// Hashes the three parts as one run of bytes, with nothing marking where one stops: "ab" and "c"
// hash the same as "a" and "bc". An empty part therefore changes nothing, which is what the
// defaults of Sha256 and Sha512 rely on.
SecretBytes Digest(const EVP_MD* md, std::string_view a, std::string_view b, std::string_view c)
{
    SecretBytes out(static_cast<std::size_t>(EVP_MD_get_size(md)));
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned int length = 0;
    const bool ok = ctx != nullptr && EVP_DigestInit_ex(ctx, md, nullptr) == 1 &&
                    EVP_DigestUpdate(ctx, a.data(), a.size()) == 1 &&
                    EVP_DigestUpdate(ctx, b.data(), b.size()) == 1 &&
                    EVP_DigestUpdate(ctx, c.data(), c.size()) == 1 &&
                    EVP_DigestFinal_ex(ctx, out.Data(), &length) == 1;
    // Comes before the throw, so that a failed step does not leak the context; freeing a null one
    // does nothing.
    EVP_MD_CTX_free(ctx);
    if (!ok) {
        throw std::runtime_error("the hash could not be computed");
    }
    return out;
}

}  // namespace

SecretBytes Sha256(std::string_view a, std::string_view b, std::string_view c)
{
    return Digest(EVP_sha256(), a, b, c);
}

SecretBytes Sha512(std::string_view a, std::string_view b, std::string_view c)
{
    return Digest(EVP_sha512(), a, b, c);
}

// The key may have any length; the result is the raw 32 bytes, not hexadecimal.
std::string HmacSha256(std::string_view key, std::string_view a, std::string_view b,
                       std::string_view c)
{
    std::string out(crypto_auth_hmacsha256_BYTES, '\0');
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()),
                                key.size());
    for (const std::string_view part : {a, b, c}) {
        crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(part.data()),
                                      part.size());
    }
    crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char*>(out.data()));
    // The state is derived from the key, so it is not left on the stack.
    sodium_memzero(&state, sizeof state);
    return out;
}

std::optional<PlainBytes> AesCbcDecrypt(std::string_view key, std::string_view iv,
                                        std::string_view data)
{
    // OpenSSL takes bare pointers and reads 32 and 16 bytes from them, so the sizes must be
    // settled first. Padded CBC output is never empty and always whole blocks, so other lengths
    // are refused here.
    if (key.size() != 32 || iv.size() != 16 || data.empty() || data.size() % 16 != 0) {
        return std::nullopt;
    }
    CipherContext ctx(EVP_CIPHER_CTX_new());
    // EVP may write up to one block more than it is given, hence the 16 spare bytes. The resize
    // below cuts them and the padding: 32 bytes of input leave 16 to 31.
    PlainBytes out(data.size() + 16, '\0');
    int length = 0;
    int last = 0;
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.data()),
                           reinterpret_cast<const unsigned char*>(iv.data())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                          reinterpret_cast<const unsigned char*>(data.data()),
                          static_cast<int>(data.size())) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + length,
                            &last) != 1) {
        return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(length + last));
    return out;
}

// Padding adds 1 to 16 bytes, so 20 bytes become 32 and 32 become 48. A wrong key or IV size
// throws before OpenSSL reads either.
PlainBytes AesCbcEncrypt(std::string_view key, std::string_view iv, std::string_view data)
{
    CipherContext ctx(EVP_CIPHER_CTX_new());
    PlainBytes out(data.size() + 16, '\0');
    int length = 0;
    int last = 0;
    if (!ctx || key.size() != 32 || iv.size() != 16 ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.data()),
                           reinterpret_cast<const unsigned char*>(iv.data())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                          reinterpret_cast<const unsigned char*>(data.data()),
                          static_cast<int>(data.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + length,
                            &last) != 1) {
        throw std::runtime_error("AES refused the data");
    }
    out.resize(static_cast<std::size_t>(length + last));
    return out;
}

// Works in place, and a second call with the same key and nonce restores the data. That pair must
// not serve for two different texts, since both would get the same keystream.
void ChaCha20Xor(std::string_view key, std::string_view nonce, char* data, std::size_t size)
{
    if (key.size() != crypto_stream_chacha20_ietf_KEYBYTES ||
        nonce.size() != crypto_stream_chacha20_ietf_NONCEBYTES) {
        throw std::runtime_error("ChaCha20 needs a 32-byte key and a 12-byte nonce");
    }
    auto* bytes = reinterpret_cast<unsigned char*>(data);
    crypto_stream_chacha20_ietf_xor(bytes, bytes, size,
                                    reinterpret_cast<const unsigned char*>(nonce.data()),
                                    reinterpret_cast<const unsigned char*>(key.data()));
}

// The seed is the AES key and the composite key is the data, not the other way round. Each round
// enciphers the previous round's output, so the work cannot be split by rounds; zero rounds give
// just the SHA-256 of the composite.
SecretBytes AesKdf(std::string_view composite, std::string_view seed, std::uint64_t rounds)
{
    if (composite.size() != 32 || seed.size() != 32) {
        throw std::runtime_error("AES-KDF needs a 32-byte key and seed");
    }
    SecretBytes block(composite);
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr,
                           reinterpret_cast<const unsigned char*>(seed.data()), nullptr) != 1) {
        throw std::runtime_error("AES refused the seed");
    }
    // The 32 bytes are exactly two AES blocks, so each update gives back 32 and no final call is
    // needed.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    int length = 0;
    for (std::uint64_t i = 0; i < rounds; ++i) {
        if (EVP_EncryptUpdate(ctx.get(), block.Data(), &length, block.Data(), 32) != 1) {
            throw std::runtime_error("AES refused a round");
        }
    }
    return Sha256(block.View());
}

std::optional<SecretBytes> Argon2(std::string_view composite, const Argon2Parameters& p)
{
    SecretBytes out(32);
    SecretBytes password(composite);
    // The context's pointers are not const, so it gets copies and the caller's parameters stay as
    // they are.
    std::string salt = p.Salt;
    std::string secret = p.Secret;
    std::string ad = p.AssociatedData;
    argon2_context context{};
    context.out = out.Data();
    context.outlen = 32;
    context.pwd = password.Data();
    context.pwdlen = static_cast<std::uint32_t>(password.Size());
    context.salt = reinterpret_cast<std::uint8_t*>(salt.data());
    context.saltlen = static_cast<std::uint32_t>(salt.size());
    context.secret = secret.empty() ? nullptr : reinterpret_cast<std::uint8_t*>(secret.data());
    context.secretlen = static_cast<std::uint32_t>(secret.size());
    context.ad = ad.empty() ? nullptr : reinterpret_cast<std::uint8_t*>(ad.data());
    context.adlen = static_cast<std::uint32_t>(ad.size());
    // Narrowed to 32 bits: the default Limits let at most 200 iterations through ReadKdf, so
    // nothing is lost for a file read with them.
    context.t_cost = static_cast<std::uint32_t>(p.Iterations);
    // Argon2 counts memory in KiB: 64 MiB is 65536.
    context.m_cost = static_cast<std::uint32_t>(p.MemoryBytes / 1024);
    // The number of lanes changes the derived key, while the number of threads only changes the
    // speed.
    context.lanes = p.Parallelism;
    context.threads = p.Parallelism;
    context.version = p.Version;
    context.flags = ARGON2_DEFAULT_FLAGS;
    const int result = argon2_ctx(&context, p.Kind == Argon2Kind::D ? Argon2_d : Argon2_id);
    // Done before the result is looked at, so the early return does not skip it.
    WipeBytes(secret);
    if (result != ARGON2_OK) {
        return std::nullopt;
    }
    return out;
}

// ChaCha20 splits the 64-byte SHA-512 of the key: bytes 0 to 31 are the cipher key, 32 to 43 the
// nonce, and the last 20 go unused. Salsa20 has a fixed nonce, so its keystream depends on the key
// alone. Kind::None leaves both empty, and Xor then returns at once.
InnerStream::InnerStream(Kind kind, std::string_view key) : Cipher(kind)
{
    if (kind == Kind::ChaCha20) {
        const SecretBytes hash = Sha512(key);
        Key = SecretBytes(hash.View().substr(0, 32));
        Nonce = std::string(hash.View().substr(32, 12));
    } else if (kind == Kind::Salsa20) {
        Key = Sha256(key);
        Nonce = std::string("\xE8\x30\x09\x4B\x97\x20\x5D\x2A", 8);
    }
}

void InnerStream::NextBlock()
{
    // Enciphering zeros yields the keystream itself; without the fill the previous block would be
    // mixed into the new one.
    std::fill(std::begin(Stream), std::end(Stream), 0);
    const auto* nonce = reinterpret_cast<const unsigned char*>(Nonce.data());
    if (Cipher == Kind::ChaCha20) {
        // This counter has 32 bits, enough for 256 GiB of keystream.
        crypto_stream_chacha20_ietf_xor_ic(Stream, Stream, sizeof Stream, nonce,
                                           static_cast<std::uint32_t>(Block), Key.Data());
    } else {
        crypto_stream_salsa20_xor_ic(Stream, Stream, sizeof Stream, nonce, Block, Key.Data());
    }
    ++Block;
    Used = 0;
}

// What is left of a block serves the next call: after a 10-byte value, a 60-byte one takes the
// remaining 54 bytes and 6 of the next block. Values must therefore pass through once each and in
// document order, or those after the slip come out garbled. Used starts at 64, so the first byte
// makes block 0.
void InnerStream::Xor(char* data, std::size_t size)
{
    if (Cipher == Kind::None) {
        return;
    }
    for (std::size_t i = 0; i < size; ++i) {
        if (Used == sizeof Stream) {
            NextBlock();
        }
        data[i] = static_cast<char>(data[i] ^ Stream[Used++]);
    }
}

std::string RandomBytes(std::size_t size)
{
    std::string bytes(size, '\0');
    randombytes_buf(bytes.data(), size);
    return bytes;
}

std::optional<PlainBytes> FromBase64(std::string_view text)
{
    // Four characters make three bytes, and the extra three cover a remainder: 10 characters get
    // room for 9 bytes. White space only makes the room larger than needed.
    PlainBytes out(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // Given a place for the end, libsodium stops at a foreign character without failing, so the
    // end must be compared with the text's own.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), " \t\r\n", &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

PlainBytes ToBase64(std::string_view bytes)
{
    // The length macro counts a closing NUL: 5 bytes need 8 characters, so 9 are reserved and the
    // last is cut below.
    PlainBytes out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // its NUL
    return out;
}

}  // namespace Kdbx::Crypto
