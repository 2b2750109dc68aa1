// The outer header and the KDF's variant dictionary.
#include "KdbxFormat.h"

#include "SealedFile.h"

#include <algorithm>
#include <cstring>

namespace Kdbx {

// Sets the two bounds that have no default in the class. The memory bound depends on the computer,
// so a file accepted on one may be too costly on another. The widening to 64 bits comes before the
// multiplication, so the product is not formed in a narrower type.
Limits::Limits()
    : MaxArgon2MemoryBytes(MaxDerivationMemoryBytes(PhysicalMemoryBytes())),
      MaxArgon2Work(std::uint64_t{Sealed::MaxOpsLimit} * Sealed::MaxMemLimitKiB)
{
}

namespace Format {

// The identifiers are compared as raw bytes in file order. Each is given its length because a
// literal without one would end at the first zero byte.
const std::string_view AesUuid("\x31\xc1\xf2\xe6\xbf\x71\x43\x50\xbe\x58\x05\x21\x6a\xfc\x5a\xff",
                               16);
const std::string_view ChaCha20Uuid(
    "\xd6\x03\x8a\x2b\x8b\x6f\x4c\xb5\xa5\x24\x33\x9a\x31\xdb\xb5\x9a", 16);
// Known only so that ParseOuterHeader can refuse it with advice of its own.
const std::string_view TwofishUuid(
    "\xad\x68\xf2\x9f\x57\x6f\x4b\xb9\xa3\x6a\xd4\x7a\xf9\x65\x34\x6c", 16);
const std::string_view Argon2dUuid(
    "\xef\x63\x6d\xdf\x8c\x29\x44\x4b\x91\xf7\xa9\xa4\x03\xe3\x0a\x0c", 16);
const std::string_view Argon2idUuid(
    "\x9e\x29\x8b\x19\x56\xdb\x47\x73\xb2\x3d\xfc\x3e\xc6\xf0\xa1\xe6", 16);
// The thirteenth byte is zero: without the 16 this view would stop after twelve and match no file.
const std::string_view AesKdfUuid(
    "\x7c\x02\xbb\x82\x79\xa7\x4a\xc0\x92\x7d\x11\x4a\x00\x64\x82\x38", 16);
const std::string_view AesKdf3Uuid(
    "\xc9\xd9\xf3\x9a\x62\x8a\x44\x60\xbf\x74\x0d\x08\xc1\x8a\x4f\xea", 16);

namespace {

// Reads sizeof(T) bytes from the start, lowest first, whatever the computer's own byte order: 34
// 12 gives 0x12, then 0x1234. The caller must have checked that so many bytes are there. The cast
// to unsigned char keeps a byte of 0x80 or more from spreading its sign over the higher bits.
template <class T>
T Little(std::string_view bytes)
{
    T value = 0;
    for (std::size_t i = sizeof(T); i-- > 0;) {
        value = static_cast<T>((value << 8) | static_cast<unsigned char>(bytes[i]));
    }
    return value;
}

Fault Damaged(std::string message)
{
    return {Problem::Damaged, std::move(message)};
}

// A missing name, another type and a wrong length all give false and leave value as it was, so a
// caller that must tell them apart has to look itself.
template <class T>
bool Number(const VariantDictionary& d, const char* name, std::uint8_t type, T& value)
{
    const auto found = d.find(name);
    if (found == d.end() || found->second.Type != type || found->second.Value.size() != sizeof(T)) {
        return false;
    }
    value = Little<T>(found->second.Value);
    return true;
}

// The pointer leads into the dictionary and holds only as long as the entry does. The length is
// left to the caller to check.
const std::string* Bytes(const VariantDictionary& d, const char* name)
{
    const auto found = d.find(name);
    if (found == d.end() || found->second.Type != VariantType::Bytes) {
        return nullptr;
    }
    return &found->second.Value;
}

// Version 4 names the rounds in its dictionary, 3.1 in a field of its own.
Fault AesRoundsWithin(std::uint64_t rounds, const Limits& limits)
{
    if (rounds > limits.MaxAesRounds) {
        return {Problem::TooCostly,
                "its AES-KDF asks for " + std::to_string(rounds) + " rounds, more than the " +
                    std::to_string(limits.MaxAesRounds) + " this program allows"};
    }
    return {};
}

// Works in three steps: the parameters must be present and of the right type, then within Argon2's
// own range, then within this program's limits. The first two give Damaged and the last TooCostly,
// so the user can tell a broken file from an expensive one. This happens before any derivation, so
// a huge cost is refused without being paid.
Fault ReadKdf(const VariantDictionary& d, const Limits& limits, KeyDerivation& kdf)
{
    const std::string* uuid = Bytes(d, "$UUID");
    if (uuid == nullptr) {
        return Damaged("the key derivation has no identifier");
    }
    // Both identifiers lead to the same derivation with the same parameters.
    if (*uuid == AesKdfUuid || *uuid == AesKdf3Uuid) {
        kdf.Which = KeyDerivation::Kind::AesKdf;
        const std::string* seed = Bytes(d, "S");
        if (seed == nullptr || seed->size() != 32 ||
            !Number(d, "R", VariantType::UInt64, kdf.Rounds)) {
            return Damaged("the AES-KDF parameters do not read");
        }
        kdf.Seed = *seed;
        return AesRoundsWithin(kdf.Rounds, limits);
    }
    Crypto::Argon2Parameters& a = kdf.Argon2;
    if (*uuid == Argon2dUuid) {
        a.Kind = Crypto::Argon2Kind::D;
    } else if (*uuid == Argon2idUuid) {
        a.Kind = Crypto::Argon2Kind::Id;
    } else {
        return {Problem::Unsupported, "its key derivation is of a kind this program does not know"};
    }
    kdf.Which = KeyDerivation::Kind::Argon2;
    const std::string* salt = Bytes(d, "S");
    // Argon2 itself demands a salt of at least 8 bytes; the upper bound is this reader's.
    if (salt == nullptr || salt->size() < 8 || salt->size() > 1024 ||
        !Number(d, "P", VariantType::UInt32, a.Parallelism) ||
        !Number(d, "M", VariantType::UInt64, a.MemoryBytes) ||
        !Number(d, "I", VariantType::UInt64, a.Iterations) ||
        !Number(d, "V", VariantType::UInt32, a.Version)) {
        return Damaged("the Argon2 parameters do not read");
    }
    a.Salt = *salt;
    // The secret and the associated data are optional: when absent they stay empty, which is not a
    // fault.
    if (const std::string* secret = Bytes(d, "K")) {
        a.Secret = *secret;
    }
    if (const std::string* ad = Bytes(d, "A")) {
        a.AssociatedData = *ad;
    }
    // Argon2 needs 8 KiB for each lane, so 4 lanes need at least 32768 bytes. The product is
    // formed in 64 bits, so a huge lane count cannot wrap it to a small one.
    if ((a.Version != 0x10 && a.Version != 0x13) || a.Parallelism == 0 || a.Iterations == 0 ||
        a.MemoryBytes < 8 * 1024 * std::uint64_t{a.Parallelism} || a.Secret.size() > 1024 ||
        a.AssociatedData.size() > 1024) {
        return Damaged("the Argon2 parameters are out of their range");
    }
    const std::uint64_t kib = a.MemoryBytes / 1024;
    if (a.MemoryBytes > limits.MaxArgon2MemoryBytes) {
        return {Problem::TooCostly, "its Argon2 asks for " + std::to_string(kib / 1024) +
                                        " MiB of memory, more than the " +
                                        std::to_string(limits.MaxArgon2MemoryBytes >> 20) +
                                        " MiB this program allows on this computer"};
    }
    // Dividing the bound avoids the product of iterations and KiB, which could overflow. With a
    // work bound of 1,000,000, for instance, 65536 KiB would allow 15 iterations. The range check
    // above has already made kib at least 8.
    if (a.Iterations > limits.MaxArgon2Iterations ||
        a.Iterations > limits.MaxArgon2Work / std::max<std::uint64_t>(kib, 1)) {
        return {Problem::TooCostly, "its Argon2 asks for " + std::to_string(a.Iterations) +
                                        " iterations over " + std::to_string(kib / 1024) +
                                        " MiB, more work than this program allows"};
    }
    if (a.Parallelism > limits.MaxParallelism) {
        return {Problem::TooCostly,
                "its Argon2 asks for " + std::to_string(a.Parallelism) + " lanes, more than the " +
                    std::to_string(limits.MaxParallelism) + " this program allows"};
    }
    return {};
}

// The counterpart of Little: 0x1234 in 4 bytes is written 34 12 00 00. Bits beyond the given size
// are dropped.
void PutLittle(std::string& out, std::uint64_t value, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

}  // namespace

// After a two-byte version come the parameters, each a type byte, then a name and a value with a
// four-byte length before each; a type of zero ends the list. Bytes after that end are not looked
// at. On a fault the dictionary keeps what was read so far.
Fault ParseVariantDictionary(std::string_view bytes, VariantDictionary& dictionary)
{
    if (bytes.size() < 2) {
        return Damaged("the key derivation's parameters are cut short");
    }
    const auto version = Little<std::uint16_t>(bytes);
    // Only the high byte decides: 0x0100 and 0x01FF are read, 0x0200 is refused.
    if ((version >> 8) > 1) {
        return {Problem::UnknownVersion, "the key derivation's parameters are of a newer version"};
    }
    std::size_t at = 2;
    for (std::size_t count = 0;; ++count) {
        if (at >= bytes.size()) {
            return Damaged("the key derivation's parameters have no end");
        }
        const auto type = static_cast<std::uint8_t>(bytes[at++]);
        if (type == 0) {
            return {};
        }
        // Tested after the end mark, so exactly 64 parameters still pass and a 65th does not.
        if (count >= 64) {
            return {Problem::TooLarge, "the key derivation has too many parameters"};
        }
        std::string_view parts[2];
        for (auto& part : parts) {
            // The position never passes the end, so the subtraction cannot wrap; adding 4 to the
            // position instead would need its own overflow check.
            if (bytes.size() - at < 4) {
                return Damaged("the key derivation's parameters are cut short");
            }
            const auto length = Little<std::int32_t>(bytes.substr(at, 4));
            at += 4;
            // The length is signed in the file. The test for a negative one must come first, since
            // the conversion to size_t would turn it into a huge number.
            if (length < 0 || static_cast<std::size_t>(length) > bytes.size() - at) {
                return Damaged("a key derivation parameter is longer than its room");
            }
            part = bytes.substr(at, static_cast<std::size_t>(length));
            at += static_cast<std::size_t>(length);
        }
        // A repeated name replaces the earlier value. Types are not judged here but by Number and
        // Bytes when a parameter is looked up, so unknown ones do no harm to the reading.
        dictionary[std::string(parts[0])] = Variant{type, std::string(parts[1])};
    }
}

// The map is sorted by name, so the same dictionary always gives the same bytes.
std::string WriteVariantDictionary(const VariantDictionary& dictionary)
{
    // Version 0x0100, low byte first; the length is needed because the literal begins with a zero
    // byte.
    std::string out("\x00\x01", 2);
    for (const auto& [name, variant] : dictionary) {
        out += static_cast<char>(variant.Type);
        PutLittle(out, name.size(), 4);
        out += name;
        PutLittle(out, variant.Value.size(), 4);
        out += variant.Value;
    }
    // The zero type that ends the list; without it ParseVariantDictionary reports a missing end.
    out += '\0';
    return out;
}

// Collects the fields first and judges them together afterwards, since their order is free and
// some checks depend on another field. On a fault the header may be partly filled and must not be
// used. A field that appears twice counts with its last value.
Fault ParseOuterHeader(std::string_view file, const Limits& limits, OuterHeader& header)
{
    // Twelve bytes hold both signatures and the version, so the fixed reads below stay within the
    // file.
    if (file.size() < 12 || Little<std::uint32_t>(file) != Signature1) {
        return {Problem::NotKdbx, "not a KeePass file"};
    }
    const auto second = Little<std::uint32_t>(file.substr(4));
    if (second == 0xB54BFB65) {
        return {Problem::UnknownVersion,
                "a KeePass 1 file (.kdb); open it in KeePassXC and save it as .kdbx first"};
    }
    if (second != Signature2) {
        return {Problem::NotKdbx, "not a KeePass file"};
    }
    // The minor number comes first in the file: 01 00 04 00 is version 4.1. Only the major one is
    // judged.
    header.Minor = Little<std::uint16_t>(file.substr(8));
    header.Major = Little<std::uint16_t>(file.substr(10));
    if (header.Major != 3 && header.Major != 4) {
        return {Problem::UnknownVersion,
                "a KeePass file of version " + std::to_string(header.Major) + "." +
                    std::to_string(header.Minor) + ", which this program cannot read"};
    }
    const bool four = header.Major == 4;
    // Field lengths take four bytes in version 4 and two in version 3; the wrong width would
    // misplace every later field.
    const std::size_t lengthSize = four ? 4 : 2;
    std::size_t at = 12;
    std::string kdfBytes;
    bool ended = false;
    for (std::size_t count = 0; !ended; ++count) {
        // Bounds the loop for a file of countless empty fields: 65 are read at most, the end field
        // included.
        if (count > 64) {
            return Damaged("the header has too many fields");
        }
        if (file.size() - at < 1 + lengthSize) {
            return Damaged("the header is cut short");
        }
        const auto id = static_cast<unsigned char>(file[at]);
        const std::size_t length = four ? Little<std::uint32_t>(file.substr(at + 1, 4))
                                        : Little<std::uint16_t>(file.substr(at + 1, 2));
        at += 1 + lengthSize;
        if (length > file.size() - at) {
            return Damaged("a header field is longer than the file");
        }
        const std::string_view data = file.substr(at, length);
        at += length;
        // Version 4 has other places for these values, so its KDF seed and rounds can come only
        // from the variant dictionary.
        if (four && (id == 5 || id == 6 || id == 8 || id == 9 || id == 10)) {
            return Damaged("the header holds a field of version 3 in a version 4 file");
        }
        switch (id) {
            case 0:
                // The end field's own data has already been stepped over, so it counts in the
                // header's size.
                ended = true;
                break;
            case 2:
                header.CipherUuid = data;
                break;
            case 3:
                if (data.size() != 4) {
                    return Damaged("the header's compression field does not read");
                }
                header.Compression = Little<std::uint32_t>(data);
                break;
            case 4:
                header.MasterSeed = data;
                break;
            case 5:
                header.Kdf.Seed = data;
                break;
            case 6:
                if (data.size() != 8) {
                    return Damaged("the header's rounds field does not read");
                }
                header.Kdf.Rounds = Little<std::uint64_t>(data);
                break;
            case 7:
                header.Iv = data;
                break;
            case 8:
                header.ProtectedStreamKey = data;
                break;
            case 9:
                header.StreamStartBytes = data;
                break;
            case 10:
                if (data.size() != 4) {
                    return Damaged("the header's stream field does not read");
                }
                header.InnerStreamId = Little<std::uint32_t>(data);
                break;
            case 11:
                kdfBytes = data;
                break;
            default:
                break;  // public custom data, comments: nothing to read in them
        }
    }
    // Tells the caller where the header stops and the rest of the file begins.
    header.Size = at;
    if (header.CipherUuid == TwofishUuid) {
        return {Problem::Unsupported,
                "the file is enciphered with Twofish, which this program does not read; in "
                "KeePassXC or KeePass change its encryption to AES-256 or ChaCha20 (database "
                "settings, security), save it, and import it again"};
    }
    const bool aes = header.CipherUuid == AesUuid;
    if (!aes && header.CipherUuid != ChaCha20Uuid) {
        return {Problem::Unsupported, header.CipherUuid.size() == 16
                                          ? "the file is enciphered with a cipher this program "
                                            "does not know"
                                          : "the header names no cipher"};
    }
    // A header without this field keeps the default of 0 and passes.
    if (header.Compression > 1) {
        return {Problem::Unsupported, "the file is compressed in a way this program does not know"};
    }
    if (header.MasterSeed.size() != 32) {
        return Damaged("the header's master seed does not read");
    }
    // AES-CBC takes an IV of one 16-byte block, ChaCha20 a 12-byte nonce. This can be judged only
    // now, as the cipher field may come after this one.
    if (header.Iv.size() != (aes ? 16u : 12u)) {
        return Damaged("the header's initialisation vector does not read");
    }
    if (four) {
        VariantDictionary parameters;
        if (kdfBytes.empty()) {
            return Damaged("the header has no key derivation parameters");
        }
        if (Fault fault = ParseVariantDictionary(kdfBytes, parameters)) {
            return fault;
        }
        return ReadKdf(parameters, limits, header.Kdf);
    }
    header.Kdf.Which = KeyDerivation::Kind::AesKdf;
    // The stream key may have any length but zero, because InnerStream hashes it before use.
    if (header.Kdf.Seed.size() != 32 || header.StreamStartBytes.size() != 32 ||
        header.ProtectedStreamKey.empty()) {
        return Damaged("the header of the version 3 file lacks a field");
    }
    // A missing stream field leaves 0 and is refused here too.
    if (header.InnerStreamId != 2 && header.InnerStreamId != 3) {
        return {Problem::Unsupported,
                "the file protects its values with a stream cipher this "
                "program does not know"};
    }
    return AesRoundsWithin(header.Kdf.Rounds, limits);
}

}  // namespace Format

// Compares the signatures as they lie in the file, lowest byte first, so 0x9AA2D903 is 03 d9 a2
// 9a. The second alternative is KeePass 1, accepted here although ParseOuterHeader refuses it,
// with a message on how to convert the file. True promises no more than that: 8 bytes are enough
// here, while the parser wants 12.
bool LooksLikeKdbx(std::string_view bytes)
{
    return bytes.size() >= 8 && std::memcmp(bytes.data(), "\x03\xd9\xa2\x9a", 4) == 0 &&
           (std::memcmp(bytes.data() + 4, "\x67\xfb\x4b\xb5", 4) == 0 ||
            std::memcmp(bytes.data() + 4, "\x65\xfb\x4b\xb5", 4) == 0);
}

}  // namespace Kdbx
