// Reading a KeePass file: header, key, the HMAC blocks (4.x) or hashed
// blocks (3.1) checked whole, then the cipher, gzip, the inner header and the
// XML. Writing one: KDBX 4.0, Argon2id, ChaCha20, gzip, HMAC blocks.
#include "KdbxFormat.h"

#include <sodium.h>
#include <zlib.h>

#include <cctype>
#include <chrono>
#include <map>
#include <functional>
#include <stdexcept>

namespace Kdbx {

// Turns the bytes of a KeePass file into a Database and a Database back into such bytes. Read runs
// its stages in order and hands the plain text to a ContentReader, which passes the XML on to the
// XmlReader. Faults found while reading travel as a Fault, empty on success, that Refused turns
// into a result; the writing side throws std::runtime_error instead. Both sides use Derive and the
// same key formulas, so a change to one must be matched on the other. ResolveReferences is a
// separate step that Read does not take.
const char* ProblemText(Problem problem)
{
    switch (problem) {
        case Problem::None:
            return "read";
        case Problem::NotKdbx:
            return "not a KeePass file";
        case Problem::UnknownVersion:
            return "a version this program does not read";
        case Problem::Damaged:
            return "damaged";
        case Problem::WrongKey:
            return "wrong password or key file";
        case Problem::Unsupported:
            return "not supported";
        case Problem::TooCostly:
            return "key derivation too costly";
        case Problem::TooLarge:
            return "too large";
        case Problem::BadKeyFile:
            return "the key file does not read";
    }
    return "";
}

namespace {

using Format::Fault;

// Lowest byte first, as the file stores numbers: LittleBytes(4, 4) gives 04 00 00 00. The size
// must not exceed 8, as a shift by 64 bits is undefined.
std::string LittleBytes(std::uint64_t value, std::size_t size)
{
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return out;
}

// Undoes LittleBytes for four bytes; the caller must have checked that four are there.
std::uint32_t Little32(std::string_view bytes)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[3])) << 24;
}

// Sizes first, since sodium_memcmp takes one length for both. Its time does not depend on where
// the bytes differ, so it does not show how much of a MAC matched.
bool SameBytes(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

struct Keys {
    SecretBytes Transformed;
    double Seconds = 0;
};

// SHA-256 over the password's own SHA-256 followed by the key file's key, a part being left out
// when not given. The order matters: swapped, the same credentials would give another key.
Fault CompositeKey(const Credentials& credentials, SecretBytes& composite)
{
    std::string parts;
    if (credentials.Password) {
        parts += Crypto::Sha256(credentials.Password->View()).View();
    }
    if (credentials.KeyFile) {
        const std::optional<SecretBytes> key = Format::KeyFileKey(credentials.KeyFile->View());
        if (!key) {
            WipeBytes(parts);
            return {Problem::BadKeyFile,
                    "the key file is damaged or of a form this program "
                    "does not know"};
        }
        parts += key->View();
    }
    // An empty password does not end up here, as its hash is still 32 bytes; this is for
    // credentials with neither part.
    if (parts.empty()) {
        return {Problem::WrongKey, "neither a password nor a key file was given"};
    }
    composite = Crypto::Sha256(parts);
    WipeBytes(parts);
    return {};
}

// Turns the credentials into the transformed key, by AES-KDF or Argon2 as kdf says. On a Fault the
// caller must not use keys.
Fault Derive(const Format::KeyDerivation& kdf, const Credentials& credentials, Keys& keys)
{
    SecretBytes composite;
    if (Fault fault = CompositeKey(credentials, composite)) {
        return fault;
    }
    const auto start = std::chrono::steady_clock::now();
    if (kdf.Which == Format::KeyDerivation::Kind::AesKdf) {
        keys.Transformed = Crypto::AesKdf(composite.View(), kdf.Seed, kdf.Rounds);
    } else {
        std::optional<SecretBytes> derived = Crypto::Argon2(composite.View(), kdf.Argon2);
        // No value says nothing about the password, hence TooCostly and not WrongKey.
        if (!derived) {
            return {Problem::TooCostly,
                    "its Argon2 key derivation could not run here (not "
                    "enough memory?)"};
        }
        keys.Transformed = std::move(*derived);
    }
    keys.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {};
}

// The decompressed content handed to sink a piece at a time, at most limit
// bytes in all: an XML of many megabytes is never held whole.
Fault Gunzip(std::string_view data, std::size_t limit,
             const std::function<bool(const char*, std::size_t, bool)>& sink)
{
    z_stream zs{};
    // Adding 16 to MAX_WBITS makes zlib expect a gzip header and trailer, whose checksum it
    // verifies.
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) {
        return {Problem::TooLarge, "no memory to decompress it"};
    }
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    // 256 KiB, overwritten in each round, so the sink must take what it needs before it returns.
    PlainBytes piece(std::size_t{1} << 18, '\0');
    std::size_t total = 0;
    int result = Z_OK;
    // Runs until zlib reports the end of the stream. Data cut short gives Z_BUF_ERROR once no
    // progress is possible, which leaves the loop and ends as Damaged.
    while (result == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(piece.data());
        zs.avail_out = static_cast<uInt>(piece.size());
        result = inflate(&zs, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) {
            break;
        }
        const std::size_t size = piece.size() - zs.avail_out;
        total += size;
        // Tested before the piece goes out, so the sink does not get the piece that crosses the
        // limit, and a small file that unpacks to a huge one is stopped early.
        if (total > limit) {
            inflateEnd(&zs);
            return {Problem::TooLarge, "its content is larger than " + std::to_string(limit >> 20) +
                                           " MiB once decompressed"};
        }
        if (!sink(piece.data(), size, result == Z_STREAM_END)) {
            // An empty Fault here does not mean success: Read must still ask
            // ContentReader::Finish.
            inflateEnd(&zs);
            return {};  // the sink knows why
        }
    }
    inflateEnd(&zs);
    if (result != Z_STREAM_END) {
        return {Problem::Damaged, "its compressed content does not read"};
    }
    return {};
}

PlainBytes Gzip(std::string_view data)
{
    z_stream zs{};
    if (deflateInit2(&zs, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("zlib refused to compress");
    }
    // deflateBound gives the most the output can take, so one deflate with Z_FINISH is enough;
    // total_out then cuts the buffer to its real size.
    PlainBytes out(deflateBound(&zs, static_cast<uLong>(data.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&zs, Z_FINISH);
    deflateEnd(&zs);
    if (result != Z_STREAM_END) {
        throw std::runtime_error("zlib could not compress");
    }
    out.resize(zs.total_out);
    return out;
}

Fault Decipher(const Format::OuterHeader& header, const SecretBytes& key, std::string_view data,
               PlainBytes& out)
{
    if (header.CipherUuid == Format::AesUuid) {
        std::optional<PlainBytes> plain = Crypto::AesCbcDecrypt(key.View(), header.Iv, data);
        if (!plain) {
            // In 3.1 nothing has tested the key yet, so a failure may well be the password's; in
            // 4.x the header's HMAC has already proved the key, so the content is at fault.
            return {header.Major == 3 ? Problem::WrongKey : Problem::Damaged,
                    header.Major == 3 ? "wrong password or key file, or the file is damaged"
                                      : "its content does not decipher"};
        }
        out = std::move(*plain);
        return {};
    }
    // ChaCha20 XORs a key stream over the bytes, so the same call enciphers in WrapPayload and
    // deciphers here, in place on a copy. It cannot notice a wrong key; the checks around it must.
    out.assign(data.data(), data.size());
    Crypto::ChaCha20Xor(key.View(), header.Iv, out.data(), out.size());
    return {};
}

// 4.x: the HMAC of every block checked, then their ciphertext joined.
Fault ReadHmacBlocks(std::string_view file, const Format::OuterHeader& header,
                     const SecretBytes& hmacBase, std::string& ciphertext)
{
    // Past the header come its 32-byte SHA-256 and 32-byte HMAC. Read has made sure that they are
    // there, so the subtraction below cannot wrap.
    std::size_t at = header.Size + 64;
    for (std::uint64_t i = 0;; ++i) {
        // A block opens with 36 bytes, a 32-byte HMAC and a 4-byte size. The size is checked
        // before it is added, so at does not pass the end.
        if (file.size() - at < 36) {
            return {Problem::Damaged, "the file is cut short (in block " + std::to_string(i) + ")"};
        }
        const std::string_view mac = file.substr(at, 32);
        const std::string_view sizeBytes = file.substr(at + 32, 4);
        // Read as signed: 0x80000000 and above turn negative and are refused.
        const auto size = static_cast<std::int32_t>(Little32(sizeBytes));
        at += 36;
        if (size < 0 || static_cast<std::size_t>(size) > file.size() - at) {
            return {Problem::Damaged, "the file is cut short (in block " + std::to_string(i) + ")"};
        }
        const std::string_view data = file.substr(at, static_cast<std::size_t>(size));
        at += static_cast<std::size_t>(size);
        // The index is counted, not stored, and goes into both the block's key and its HMAC, so
        // swapped or missing blocks no longer match.
        const std::string index = LittleBytes(i, 8);
        const SecretBytes blockKey = Crypto::Sha512(index, hmacBase.View());
        if (!SameBytes(mac, Crypto::HmacSha256(blockKey.View(), index, sizeBytes, data))) {
            return {Problem::Damaged,
                    "block " + std::to_string(i) + " is damaged (its HMAC does not match)"};
        }
        // The empty block marks the end. It is tested after the HMAC, so a false end that drops
        // later blocks does not match.
        if (size == 0) {
            return {};
        }
        ciphertext.append(data.data(), data.size());
    }
}

// 3.1: after the start bytes, blocks of [index][SHA-256][size][data], all checked.
Fault ReadHashedBlocks(std::string_view plain, PlainBytes& joined)
{
    std::size_t at = 32;
    for (std::uint32_t i = 0;; ++i) {
        // Before the data stand 40 bytes: index 4, hash 32, size 4. Read has made sure of the 32
        // start bytes skipped above.
        if (plain.size() - at < 40) {
            return {Problem::Damaged, "the file is cut short (in block " + std::to_string(i) + ")"};
        }
        const std::uint32_t index = Little32(plain.substr(at, 4));
        const std::string_view hash = plain.substr(at + 4, 32);
        const auto size = static_cast<std::int32_t>(Little32(plain.substr(at + 36, 4)));
        at += 40;
        // Unlike in 4.x the index is stored, and it must count up from 0 without a gap.
        if (index != i || size < 0 || static_cast<std::size_t>(size) > plain.size() - at) {
            return {Problem::Damaged, "block " + std::to_string(i) + " does not read"};
        }
        const std::string_view data = plain.substr(at, static_cast<std::size_t>(size));
        at += static_cast<std::size_t>(size);
        if (size == 0) {
            // The end block carries 32 zero bytes for a hash. It must be told apart before the
            // comparison below, as SHA-256 of no data is not zero.
            if (hash.find_first_not_of('\0') != std::string_view::npos) {
                return {Problem::Damaged, "the last block does not read"};
            }
            return {};
        }
        if (!SameBytes(hash, Crypto::Sha256(data).View())) {
            return {Problem::Damaged,
                    "block " + std::to_string(i) + " is damaged (its hash does not match)"};
        }
        joined.append(data.data(), data.size());
    }
}

// The content after the cipher, as it comes: KDBX 4's inner header first,
// then the XML.
class ContentReader {
public:
    // With innerHeader false, as for 3.1, the stream given is used as it is; for 4.x ReadHeader
    // replaces it once it knows the key.
    ContentReader(bool innerHeader, Crypto::InnerStream stream, const Limits& limits,
                  Database& database)
        : InHeader(innerHeader), Stream(std::move(stream)), Xml(Stream, limits, database)
    {
    }

    // Takes pieces of any size, so a header field may be split between calls. False tells the
    // caller to stop; Finish then gives the reason.
    bool Feed(const char* data, std::size_t size, bool last)
    {
        if (InHeader) {
            Header.append(data, size);
            const std::size_t used = ReadHeader();
            if (Failure) {
                return false;
            }
            if (InHeader) {
                if (last) {
                    Failure = {Problem::Damaged, "its inner header is cut short"};
                    return false;
                }
                return true;
            }
            // The piece that ends the header may hold the start of the XML too. It is copied out
            // first, because the next line frees Header.
            const PlainBytes rest = Header.substr(used);
            PlainBytes().swap(Header);
            return Xml.Feed(rest.data(), rest.size(), last);
        }
        return Xml.Feed(data, size, last);
    }

    // To be called after the last piece. A fault of the header is reported before the XML is
    // asked, which has then not had its content.
    Fault Finish()
    {
        if (Failure) {
            return Failure;
        }
        if (InHeader) {
            return {Problem::Damaged, "its inner header is cut short"};
        }
        return Xml.Finish();
    }

private:
    // Reads the fields complete so far; once the end field is read, InHeader
    // goes false and the stream is set. Gives where the XML begins.
    std::size_t ReadHeader()
    {
        // Taken anew on each call, because append may have moved the buffer. At keeps its place
        // between calls, so complete fields are not read twice.
        const std::string_view h(Header.data(), Header.size());
        while (true) {
            // Counts rounds, also those that find a field incomplete, and so bounds the work on a
            // header of countless tiny fields.
            if (++Fields > 100000) {
                Failure = {Problem::TooLarge, "its inner header has too many fields"};
                return 0;
            }
            if (h.size() - At < 5) {
                return At;
            }
            const auto type = static_cast<unsigned char>(h[At]);
            const std::uint32_t length = Little32(h.substr(At + 1, 4));
            // Compared with what remains rather than added to At, so that a huge length cannot
            // overflow.
            if (length > h.size() - At - 5) {
                return At;  // more to come
            }
            const std::string_view data = h.substr(At + 5, length);
            // For the header that InnerHeader writes with a 64-byte key, At goes 9, 78, 83, and
            // the XML begins at 83.
            At += 5 + length;
            if (type == 0) {
                break;
            }
            // Type 1 names the stream cipher and type 2 gives its key, in either order, so the
            // stream is set up after the end field. Other types are passed over.
            if (type == 1) {
                if (length != 4) {
                    Failure = {Problem::Damaged, "its inner header's stream field does not read"};
                    return 0;
                }
                Id = Little32(data);
            } else if (type == 2) {
                Key = SecretBytes(data);
            }
        }
        InHeader = false;
        // Without a key, ids 3 and 2 also end as Unsupported, while id 0 leaves the stream given
        // to the constructor.
        if (Id == 3 && !Key.Empty()) {
            Stream = Crypto::InnerStream(Crypto::InnerStream::Kind::ChaCha20, Key.View());
        } else if (Id == 2 && !Key.Empty()) {
            Stream = Crypto::InnerStream(Crypto::InnerStream::Kind::Salsa20, Key.View());
        } else if (Id != 0) {
            Failure = {Problem::Unsupported,
                       "its protected values use a stream cipher this program does not know"};
        }
        return At;
    }

    bool InHeader;
    PlainBytes Header;
    // First byte of Header not yet read; it stays within Header.size(), so the subtractions in
    // ReadHeader cannot wrap.
    std::size_t At = 0;
    std::size_t Fields = 0;
    std::uint32_t Id = 0;
    SecretBytes Key;
    Fault Failure;
    Crypto::InnerStream Stream;  // before Xml, which holds it
    Format::XmlReader Xml;
};

// Starts from a fresh ReadResult, so neither content read before the fault nor the derivation time
// reaches the caller.
ReadResult Refused(Fault fault)
{
    ReadResult result;
    result.Outcome = fault.What;
    result.Message = std::move(fault.Message);
    return result;
}

}  // namespace

ReadResult Read(std::string_view file, const Credentials& credentials, const Limits& limits)
{
    if (file.size() > limits.MaxFileBytes) {
        return Refused({Problem::TooLarge, "the file is larger than " +
                                               std::to_string(limits.MaxFileBytes >> 20) + " MiB"});
    }
    Format::OuterHeader header;
    if (Fault fault = Format::ParseOuterHeader(file, limits, header)) {
        return Refused(std::move(fault));
    }
    const std::string_view headerBytes = file.substr(0, header.Size);
    if (header.Major == 4) {
        if (file.size() - header.Size < 64) {
            return Refused({Problem::Damaged, "the file is cut short (after its header)"});
        }
        // This hash needs no key, so damage to the header is found before the costly derivation
        // and not mistaken for a wrong password.
        if (!SameBytes(file.substr(header.Size, 32), Crypto::Sha256(headerBytes).View())) {
            return Refused({Problem::Damaged, "its header is damaged (its hash does not match)"});
        }
    }
    Keys keys;
    if (Fault fault = Derive(header.Kdf, credentials, keys)) {
        return Refused(std::move(fault));
    }
    ReadResult result;
    result.DerivationSeconds = keys.Seconds;
    const SecretBytes cipherKey = Crypto::Sha256(header.MasterSeed, keys.Transformed.View());
    PlainBytes plain;
    Crypto::InnerStream stream;
    if (header.Major == 4) {
        const SecretBytes hmacBase =
            Crypto::Sha512(header.MasterSeed, keys.Transformed.View(), std::string_view("\x01", 1));
        // The header's key takes the index 2^64 - 1, eight bytes of FF, which blocks counted from
        // 0 do not reach in practice.
        const SecretBytes headerKey =
            Crypto::Sha512(LittleBytes(~std::uint64_t{0}, 8), hmacBase.View());
        // The first point at which a wrong password shows in 4.x. This result does not go through
        // Refused, so it keeps DerivationSeconds.
        if (!SameBytes(file.substr(header.Size + 32, 32),
                       Crypto::HmacSha256(headerKey.View(), headerBytes))) {
            result.Outcome = Problem::WrongKey;
            result.Message = "wrong password or key file (or its header's HMAC is damaged)";
            return result;
        }
        std::string ciphertext;
        if (Fault fault = ReadHmacBlocks(file, header, hmacBase, ciphertext)) {
            return Refused(std::move(fault));
        }
        if (Fault fault = Decipher(header, cipherKey, ciphertext, plain)) {
            return Refused(std::move(fault));
        }
    } else {
        PlainBytes deciphered;
        if (Fault fault = Decipher(header, cipherKey, file.substr(header.Size), deciphered)) {
            return Refused(std::move(fault));
        }
        // 3.1 has no HMAC: a wrong key shows as a failed decryption above or as start bytes that
        // differ from those in the header.
        if (deciphered.size() < 32 ||
            !SameBytes(std::string_view(deciphered.data(), 32), header.StreamStartBytes)) {
            return Refused({Problem::WrongKey,
                            "wrong password or key file, or the file is "
                            "damaged"});
        }
        if (Fault fault = ReadHashedBlocks(deciphered, plain)) {
            return Refused(std::move(fault));
        }
        // 3.1 names the inner stream in the outer header; an id other than 3 is taken as Salsa20.
        stream = Crypto::InnerStream(header.InnerStreamId == 3 ? Crypto::InnerStream::Kind::ChaCha20
                                                               : Crypto::InnerStream::Kind::Salsa20,
                                     header.ProtectedStreamKey);
    }
    // Every block is checked: now the content is read.
    ContentReader content(header.Major == 4, std::move(stream), limits, result.Content);
    if (header.Compression == 1) {
        if (Fault fault = Gunzip(plain, limits.MaxContentBytes,
                                 [&content](const char* data, std::size_t size, bool last) {
                                     return content.Feed(data, size, last);
                                 })) {
            return Refused(std::move(fault));
        }
    } else if (plain.size() > limits.MaxContentBytes) {
        return Refused({Problem::TooLarge, "its content is too large"});
    } else {
        // The one piece is also the last. The return value can be dropped, as Finish below reports
        // the failure.
        content.Feed(plain.data(), plain.size(), true);
    }
    if (Fault fault = content.Finish()) {
        return Refused(std::move(fault));
    }
    result.Content.MajorVersion = header.Major;
    result.Content.MinorVersion = header.Minor;
    return result;
}

namespace {

// Upper-case digits, two a byte: 0x0A gives "0A". ResolveIn raises a reference's digits to upper
// case to match these keys.
std::string HexOf(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char c : bytes) {
        hex += digits[(static_cast<unsigned char>(c) >> 4) & 0xF];
        hex += digits[static_cast<unsigned char>(c) & 0xF];
    }
    return hex;
}

const PlainBytes* WantedField(const Entry& entry, char wanted, PlainBytes& uuid)
{
    switch (std::toupper(static_cast<unsigned char>(wanted))) {
        case 'T':
            return &entry.Title;
        case 'U':
            return &entry.UserName;
        case 'P':
            return &entry.Password;
        case 'A':
            return &entry.Url;
        case 'N':
            return &entry.Notes;
        case 'I': {
            const std::string hex = HexOf(entry.Uuid);
            uuid.assign(hex.data(), hex.size());
            return &uuid;
        }
        default:
            return nullptr;
    }
}

// Where the next "{REF:" starts, in any case, as KeePass reads placeholders.
std::size_t FindReference(const PlainBytes& text, std::size_t from)
{
    static const char upper[] = "{REF:";
    for (std::size_t at = text.find('{', from); at != PlainBytes::npos;
         at = text.find('{', at + 1)) {
        // The brace is matched already, so the count starts at 1; reaching 5 means that the whole
        // "{REF:" was there.
        std::size_t i = 1;
        while (i < 5 && at + i < text.size() &&
               std::toupper(static_cast<unsigned char>(text[at + i])) == upper[i]) {
            ++i;
        }
        if (i == 5) {
            return at;
        }
    }
    return PlainBytes::npos;
}

// Bytes the references of a file may add in all: references to themselves,
// many in one field, would otherwise multiply its length at every pass.
constexpr std::size_t kMaxResolvedGrowth = std::size_t{32} << 20;

// One pass over a text, written anew rather than replaced in place so that a
// field of many references costs its length once; whether it replaced any.
bool ResolveIn(PlainBytes& text, const std::map<std::string, const Entry*>& byUuid,
               std::size_t& budget)
{
    static const std::string_view start = "{REF:";
    PlainBytes out;
    std::size_t copied = 0;
    std::size_t at = 0;
    while ((at = FindReference(text, at)) != PlainBytes::npos) {
        // "{REF:P@I:" then 32 hexadecimal digits and "}".
        const std::size_t end = at + start.size() + 4 + 32;
        // Counted from at, the letter wanted is at 5, "@" at 6, "I" at 7, ":" at 8, the digits at
        // 9 to 40 and "}" at 41. The size is tested first, so the reads stay inside the text.
        if (end >= text.size() || text[at + 6] != '@' ||
            std::toupper(static_cast<unsigned char>(text[at + 7])) != 'I' || text[at + 8] != ':' ||
            text[end] != '}') {
            at += start.size();
            continue;
        }
        std::string hex(text.data() + at + 9, 32);
        for (char& c : hex) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        const auto found = byUuid.find(hex);
        PlainBytes uuid;
        const PlainBytes* field =
            found == byUuid.end() ? nullptr : WantedField(*found->second, text[at + 5], uuid);
        // A complete reference is 42 bytes long, so a field of 50 costs 8 of the budget and one of
        // 42 or less costs nothing.
        const std::size_t length = end + 1 - at;
        // An unknown entry, an unknown letter or too small a budget leaves the reference standing
        // as text.
        if (field == nullptr || (field->size() > length && field->size() - length > budget)) {
            at += start.size();
            continue;
        }
        if (field->size() > length) {
            budget -= field->size() - length;
        }
        // First the untouched text since the last replacement, then the field. Inserted text is
        // not searched in this pass, so a self-reference cannot keep the loop going.
        out.append(text, copied, at - copied);
        out += *field;
        at = copied = end + 1;
    }
    // After a replacement copied is at least 42, so 0 means that there was none.
    if (copied == 0) {
        return false;
    }
    out.append(text, copied, PlainBytes::npos);
    text.swap(out);
    return true;
}

}  // namespace

void ResolveReferences(Database& database)
{
    bool any = false;
    const auto fieldsOf = [](Entry& entry) {
        std::vector<PlainBytes*> fields = {&entry.Title, &entry.UserName, &entry.Password,
                                           &entry.Url, &entry.Notes};
        for (auto& [key, value] : entry.Fields) {
            fields.push_back(&value);
        }
        return fields;
    };
    // Few files hold one: a look first, no copies made.
    for (Entry& entry : database.Entries) {
        for (PlainBytes* field : fieldsOf(entry)) {
            any = any || FindReference(*field, 0) != PlainBytes::npos;
        }
    }
    if (!any) {
        return;
    }
    // Each pass reads the fields as the last left them: a chain resolves a
    // link a pass, and a loop stops with the passes.
    std::size_t budget = kMaxResolvedGrowth;
    // If A refers to B and B to C, the first pass gives A the reference to C and the second C's
    // text.
    for (int pass = 0; pass < 4; ++pass) {
        // A snapshot, so the outcome of a lookup does not depend on the order of entries. It must
        // outlive earlier, whose pointers lead into it.
        const std::vector<Entry> before = database.Entries;
        std::map<std::string, const Entry*> earlier;
        for (const Entry& entry : before) {
            // References hold 32 digits, so a UUID of another size could not be found. Of two
            // entries with one UUID, emplace keeps the first.
            if (entry.Uuid.size() == 16) {
                earlier.emplace(HexOf(entry.Uuid), &entry);
            }
        }
        bool replaced = false;
        for (Entry& entry : database.Entries) {
            for (PlainBytes* field : fieldsOf(entry)) {
                // ResolveIn stands on the left of || because on the right it would be skipped once
                // one field had been replaced.
                replaced = ResolveIn(*field, earlier, budget) || replaced;
            }
        }
        if (!replaced) {
            break;
        }
    }
}

namespace Format {

// The counterpart of ContentReader::ReadHeader: id 3 for ChaCha20, the key, then the end field. A
// 64-byte key makes 9 + 69 + 5 = 83 bytes.
PlainBytes InnerHeader(std::string_view streamKey)
{
    PlainBytes out;
    out += '\x01';
    out += LittleBytes(4, 4);
    out += LittleBytes(3, 4);
    out += '\x02';
    out += LittleBytes(streamKey.size(), 4);
    out.append(streamKey.data(), streamKey.size());
    out += '\0';
    out += LittleBytes(0, 4);
    return out;
}

PlainBytes WrapPayload(std::string_view innerHeaderAndXml, const Credentials& credentials,
                       const WriteSettings& settings)
{
    // Drawn anew for each file: a ChaCha20 key and nonce used twice would lay the same key stream
    // over two contents.
    const std::string seed = Crypto::RandomBytes(32);
    const std::string nonce = Crypto::RandomBytes(12);
    KeyDerivation kdf;
    kdf.Which = KeyDerivation::Kind::Argon2;
    kdf.Argon2.Kind = Crypto::Argon2Kind::Id;
    kdf.Argon2.Salt = Crypto::RandomBytes(32);
    kdf.Argon2.Parallelism = settings.Parallelism;
    kdf.Argon2.MemoryBytes = settings.MemoryBytes;
    kdf.Argon2.Iterations = settings.Iterations;
    VariantDictionary parameters;
    // The dictionary must repeat what kdf holds, since a reader derives the key from it; with a
    // differing value the right password would fail.
    parameters["$UUID"] = {VariantType::Bytes, std::string(Argon2idUuid)};
    parameters["S"] = {VariantType::Bytes, kdf.Argon2.Salt};
    parameters["P"] = {VariantType::UInt32, LittleBytes(settings.Parallelism, 4)};
    parameters["M"] = {VariantType::UInt64, LittleBytes(settings.MemoryBytes, 8)};
    parameters["I"] = {VariantType::UInt64, LittleBytes(settings.Iterations, 8)};
    parameters["V"] = {VariantType::UInt32, LittleBytes(0x13, 4)};
    const std::string dictionary = WriteVariantDictionary(parameters);

    // 0x00040000 carries major version 4 in its upper 16 bits and minor version 0 in the lower.
    std::string header =
        LittleBytes(Signature1, 4) + LittleBytes(Signature2, 4) + LittleBytes(0x00040000, 4);
    const auto field = [&header](char id, std::string_view data) {
        header += id;
        header += LittleBytes(data.size(), 4);
        header += data;
    };
    // Field 3 says that the content is gzipped, the Compression that Read compares with 1. Field 0
    // ends the header, so it comes last.
    field(2, ChaCha20Uuid);
    field(3, LittleBytes(1, 4));
    field(4, seed);
    field(7, nonce);
    field(11, dictionary);
    field(0, "\r\n\r\n");

    Keys keys;
    if (Fault fault = Derive(kdf, credentials, keys)) {
        throw std::runtime_error(fault.Message);
    }
    const SecretBytes cipherKey = Crypto::Sha256(seed, keys.Transformed.View());
    const SecretBytes hmacBase =
        Crypto::Sha512(seed, keys.Transformed.View(), std::string_view("\x01", 1));
    const SecretBytes headerKey =
        Crypto::Sha512(LittleBytes(~std::uint64_t{0}, 8), hmacBase.View());

    // Packed before it is enciphered, as ciphertext hardly compresses.
    PlainBytes content = Gzip(innerHeaderAndXml);
    Crypto::ChaCha20Xor(cipherKey.View(), nonce, content.data(), content.size());

    PlainBytes out(header.data(), header.size());
    // Hash and HMAC, the 64 bytes Read expects, cover the finished header; a field added to it
    // after this point would break both.
    out += Crypto::Sha256(header).View();
    out += Crypto::HmacSha256(headerKey.View(), header);
    // Blocks of 1 MiB: content of 2.5 MiB gives 1, 1 and 0.5 MiB and then the empty block that
    // tells the reader to stop.
    constexpr std::size_t blockSize = std::size_t{1} << 20;
    std::size_t at = 0;
    for (std::uint64_t i = 0;; ++i) {
        const std::size_t size = std::min(blockSize, content.size() - at);
        const std::string_view data(content.data() + at, size);
        const std::string index = LittleBytes(i, 8);
        const std::string sizeBytes = LittleBytes(size, 4);
        const SecretBytes blockKey = Crypto::Sha512(index, hmacBase.View());
        out += Crypto::HmacSha256(blockKey.View(), index, sizeBytes, data);
        out += sizeBytes;
        out.append(data.data(), data.size());
        at += size;
        // Tested after the block is written, so the empty end block gets its HMAC too.
        if (size == 0) {
            break;
        }
    }
    return out;
}

}  // namespace Format

std::string StableUuid(std::string_view identity)
{
    // A plain hash, not a keyed one: the same site gets the same UUID from
    // every computer and under every export password, and its identity (a
    // computer and a moment) is no secret. The prefix keeps these hashes apart
    // from any other use of the identity.
    const std::string input = std::string("Clavorium KeePass entry ") + std::string(identity);
    // The digest fills a UUID's 16 bytes. Another length or another prefix would change the UUIDs,
    // and entries would no longer match those in earlier exports.
    unsigned char digest[16];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(input.data()),
                       input.size(), nullptr, 0);
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

// The key written into the inner header also starts the stream given to WriteXml, so a reader can
// undo the protection of values. The inner header goes first, as ReadHeader expects the XML right
// after it.
PlainBytes Write(const Database& database, const Credentials& credentials,
                 const WriteSettings& settings)
{
    const std::string streamKey = Crypto::RandomBytes(64);
    Crypto::InnerStream stream(Crypto::InnerStream::Kind::ChaCha20, streamKey);
    PlainBytes payload = Format::InnerHeader(streamKey);
    payload += Format::WriteXml(database, settings.Generator, stream);
    return Format::WrapPayload(payload, credentials, settings);
}

}  // namespace Kdbx
