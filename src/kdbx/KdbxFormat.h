#pragma once

#include "Kdbx.h"
#include "KdbxCrypto.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

// The parts of a KeePass file, each read on its own: the outer header, the
// KDF's variant dictionary and the XML. The reader and the fuzz target use them.
namespace Kdbx::Format {

constexpr std::uint32_t Signature1 = 0x9AA2D903;
constexpr std::uint32_t Signature2 = 0xB54BFB67;

extern const std::string_view AesUuid;
extern const std::string_view ChaCha20Uuid;
extern const std::string_view TwofishUuid;
extern const std::string_view Argon2dUuid;
extern const std::string_view Argon2idUuid;
extern const std::string_view AesKdfUuid;
extern const std::string_view AesKdf3Uuid;

// A part that does not read: the problem and what to say, naming no secret.
struct Fault {
    Problem What = Problem::None;
    std::string Message;
    explicit operator bool() const { return What != Problem::None; }
};

struct Variant {
    std::uint8_t Type = 0;
    std::string Value;
};
using VariantDictionary = std::map<std::string, Variant>;

Fault ParseVariantDictionary(std::string_view bytes, VariantDictionary& dictionary);
std::string WriteVariantDictionary(const VariantDictionary& dictionary);

namespace VariantType {
constexpr std::uint8_t UInt32 = 0x04;
constexpr std::uint8_t UInt64 = 0x05;
constexpr std::uint8_t Bool = 0x08;
constexpr std::uint8_t Int32 = 0x0C;
constexpr std::uint8_t Int64 = 0x0D;
constexpr std::uint8_t String = 0x18;
constexpr std::uint8_t Bytes = 0x42;
}  // namespace VariantType

// The key derivation a header asks for.
struct KeyDerivation {
    enum class Kind { AesKdf, Argon2 } Which = Kind::AesKdf;
    std::string Seed;  // AES-KDF
    std::uint64_t Rounds = 0;
    Crypto::Argon2Parameters Argon2;
};

struct OuterHeader {
    std::uint16_t Major = 0;
    std::uint16_t Minor = 0;
    std::string CipherUuid;
    std::uint32_t Compression = 0;
    std::string MasterSeed;
    std::string Iv;
    KeyDerivation Kdf;
    // 3.1 only.
    std::string ProtectedStreamKey;
    std::string StreamStartBytes;
    std::uint32_t InnerStreamId = 0;
    std::size_t Size = 0;  // of the header's bytes, end field included
};

// Reads and checks the outer header: signature, version, every field, the
// cipher, the KDF and its costs against the limits.
Fault ParseOuterHeader(std::string_view file, const Limits& limits, OuterHeader& header);

// Reads the XML in document order as it comes, piece by piece, the protected
// values through stream. DOCTYPE and entities are refused.
class XmlReader {
public:
    XmlReader(Crypto::InnerStream& stream, const Limits& limits, Database& database);
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;
    ~XmlReader();
    // False once the document has failed: Finish says why.
    bool Feed(const char* data, std::size_t size, bool last);
    Fault Finish();

private:
    class State;
    std::unique_ptr<State> Reader;
};

// The whole XML at once.
Fault ParseXml(std::string_view xml, Crypto::InnerStream& stream, const Limits& limits,
               Database& database);

// Times as they are written: KDBX 4's base64 seconds since 0001-01-01, or ISO 8601.
std::optional<std::int64_t> ParseTime(std::string_view text);
PlainBytes WriteTime(std::int64_t unixSeconds);

// The XML of a database, protected values through stream.
PlainBytes WriteXml(const Database& database, const std::string& generator,
                    Crypto::InnerStream& stream);

// The 32-byte key of a key file, whatever its form; nothing when it does not read.
std::optional<SecretBytes> KeyFileKey(std::string_view bytes);

// The file around an inner payload (inner header and XML), for tests: written
// as Write writes it.
PlainBytes WrapPayload(std::string_view innerHeaderAndXml, const Credentials& credentials,
                       const WriteSettings& settings);
PlainBytes InnerHeader(std::string_view streamKey);

}  // namespace Kdbx::Format
