#pragma once

#include "SecretBytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// KeePass files (KDBX 3.1 and 4.x) read into a neutral list of entries, and
// such a list written as KDBX 4.0. No widgets and no wx: the command line and
// a window call the same two functions.
namespace Kdbx {

// One entry as the file holds it; texts are UTF-8.
struct Entry {
    std::string Uuid;  // 16 bytes
    PlainBytes Title;
    PlainBytes UserName;
    PlainBytes Password;
    PlainBytes Url;
    PlainBytes Notes;
    // Every other string field, in file order (the one-time code's among them).
    std::vector<std::pair<PlainBytes, PlainBytes>> Fields;
    std::vector<PlainBytes> Attachments;       // their names
    PlainBytes Group;                          // "Root/Work"; empty for the root group itself
    std::optional<std::int64_t> Created;       // seconds since 1970, UTC
    std::optional<std::int64_t> LastModified;  // seconds since 1970, UTC
    std::vector<Entry> History;                // oldest first; no history of their own
};

struct Database {
    PlainBytes Name;
    std::vector<Entry> Entries;       // in document order, the recycle bin's left out
    std::size_t RecycledEntries = 0;  // left out: in the recycle bin
    int MajorVersion = 0;             // 3 or 4
    int MinorVersion = 0;
};

// What opens a file: its password and, optionally, the bytes of its key file.
struct Credentials {
    std::optional<SecretBytes> Password;  // UTF-8
    std::optional<SecretBytes> KeyFile;   // the file's bytes, whatever its form
};

enum class Problem {
    None,
    NotKdbx,         // no KeePass signature
    UnknownVersion,  // a version this reader does not know
    Damaged,         // the header, a block or the content does not read
    WrongKey,        // the password or key file is not the file's
    Unsupported,     // a cipher, KDF or compression this reader has not (Twofish...)
    TooCostly,       // key derivation beyond the bounds
    TooLarge,        // sizes or counts beyond the bounds
    BadKeyFile,      // the key file does not read
};

struct ReadResult {
    Problem Outcome = Problem::None;
    std::string Message;  // names the part at fault, never a secret
    Database Content;
    double DerivationSeconds = 0;  // spent in the key derivation
};

// Bounds a file must keep to. The memory bound is at most half of this
// computer's memory as a sealed data file's is.
struct Limits {
    std::uint64_t MaxArgon2MemoryBytes;  // as a sealed data file's: MaxDerivationMemoryBytes
    std::uint64_t MaxArgon2Iterations = 200;
    std::uint64_t MaxArgon2Work;  // iterations x KiB
    std::uint64_t MaxAesRounds = 200'000'000;
    std::uint32_t MaxParallelism = 64;
    std::size_t MaxFileBytes = std::size_t{512} << 20;
    std::size_t MaxContentBytes = std::size_t{512} << 20;  // once decompressed
    std::size_t MaxEntries = 1'000'000;
    std::size_t MaxDepth = 64;  // of the XML
    Limits();
};

// True when the bytes start with the KeePass file signatures.
bool LooksLikeKdbx(std::string_view bytes);

ReadResult Read(std::string_view file, const Credentials& credentials,
                const Limits& limits = Limits());

// Replaces in every entry's fields the references KeePass and KeePassXC write
// to another entry's field, {REF:P@I:<its UUID in hexadecimal>} (P for the
// password; T, U, A, N and I for title, user name, URL, notes and UUID), by
// that field's text, references in it resolved too, a few levels deep. A
// reference of another kind, or to no entry, is left as it is, and so is one
// that would take the file past 32 MiB more than it read.
void ResolveReferences(Database& database);

// How a file is written: Argon2id and ChaCha20, the costs settable for tests.
struct WriteSettings {
    std::uint64_t Iterations = 3;
    std::uint64_t MemoryBytes = std::uint64_t{64} << 20;
    std::uint32_t Parallelism = 1;
    std::string Generator = "Clavorium";
};

// The whole file; entries without a UUID get a random one. Throws
// std::runtime_error when a cipher or the derivation refuses.
PlainBytes Write(const Database& database, const Credentials& credentials,
                 const WriteSettings& settings = WriteSettings());

// The 16 bytes of an entry's UUID that stay the same for an identity: a
// site exported twice is the same entry to a KeePass reader.
std::string StableUuid(std::string_view identity);

// A problem in words, for messages.
const char* ProblemText(Problem problem);

}  // namespace Kdbx
