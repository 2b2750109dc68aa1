// The KeePass format library: what it writes reads back, key files of every
// form open what keepassxc-cli made, and every damage is refused by name.
#include "KdbxFormat.h"
#include "SealedFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Exercises the KDBX library mostly through Written, which turns an in-memory database into file
// bytes at low derivation cost, and Kdbx::Read, which opens them again. Round trips compare what
// comes back; a table of altered copies of one good file checks the outcome and message of each
// refusal. Where a whole file would hide the point, tests call Kdbx::Format directly for times,
// dictionaries and XML, or ResolveReferences on a database that was never written. The key file
// tests open databases made by keepassxc-cli, so the library is also measured against another
// implementation.
Kdbx::Credentials Password(std::string_view password)
{
    Kdbx::Credentials credentials;
    credentials.Password = SecretBytes(password);
    return credentials;
}

// Cheap to open: tests stay fast.
Kdbx::WriteSettings Cheap()
{
    Kdbx::WriteSettings settings;
    settings.Iterations = 1;
    // 1 MiB. The file's header records these costs, so every later Read of it pays the same small
    // price.
    settings.MemoryBytes = 1 << 20;
    return settings;
}

// The values are chosen to be awkward in XML: markup characters in the URL, and a CR LF beside a
// lone LF in the notes, which an XML parser would turn into LF unless the CR is escaped. The PIN's
// leading zeros show that fields stay text.
Kdbx::Entry MakeEntry(const char* title, const char* password)
{
    Kdbx::Entry entry;
    entry.Title = title;
    entry.UserName = "ann";
    entry.Password = password;
    entry.Url = "https://example.org/?a=1&b=<2>";
    entry.Notes = "line 1\r\nline 2\n\"quoted\"";
    entry.Fields.emplace_back("otp", "otpauth://totp/x?secret=JBFHX9CSUMMI2IFV");
    entry.Fields.emplace_back("PIN", "0042");
    entry.LastModified = 1700000000;
    entry.Created = 1600000000;
    return entry;
}

Kdbx::Database TwoEntries()
{
    Kdbx::Database database;
    database.Name = "Mine";
    database.Entries.push_back(MakeEntry("Bank", "p\xC3\xA4ss"));
    Kdbx::Entry mail = MakeEntry("Mail", "m-pw");
    mail.History.push_back(MakeEntry("Mail", "older-pw"));
    // Earlier than the entry's own 1700000000, so a mix-up of the two states would show in the
    // times as well as in the passwords.
    mail.History[0].LastModified = 1690000000;
    database.Entries.push_back(std::move(mail));
    return database;
}

// Returns a std::string so that tests can search, cut and patch the bytes. The default password is
// the one the refusal table opens its files with.
std::string Written(const Kdbx::Database& database, std::string_view password = "pw")
{
    const PlainBytes file = Kdbx::Write(database, Password(password), Cheap());
    return std::string(file.data(), file.size());
}

// Leaves out Uuid and History. MakeEntry sets no UUID, so there is nothing to compare it with, and
// callers check history state by state.
void ExpectSameEntry(const Kdbx::Entry& a, const Kdbx::Entry& b)
{
    EXPECT_EQ(a.Title, b.Title);
    EXPECT_EQ(a.UserName, b.UserName);
    EXPECT_EQ(a.Password, b.Password);
    EXPECT_EQ(a.Url, b.Url);
    EXPECT_EQ(a.Notes, b.Notes);
    EXPECT_EQ(a.Fields, b.Fields);
    EXPECT_EQ(a.LastModified, b.LastModified);
    EXPECT_EQ(a.Created, b.Created);
}

TEST(KdbxFile, WhatIsWrittenReadsBackWithHistoryInDocumentOrder)
{
    const Kdbx::Database database = TwoEntries();
    const std::string file = Written(database);
    EXPECT_TRUE(Kdbx::LooksLikeKdbx(file));
    // The password must not stand readable in the file's bytes.
    EXPECT_EQ(file.find("m-pw"), std::string::npos);
    const Kdbx::ReadResult read = Kdbx::Read(file, Password("pw"));
    ASSERT_EQ(read.Outcome, Kdbx::Problem::None) << read.Message;
    EXPECT_EQ(read.Content.MajorVersion, 4);
    EXPECT_EQ(read.Content.Name, "Mine");
    ASSERT_EQ(read.Content.Entries.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        ExpectSameEntry(read.Content.Entries[i], database.Entries[i]);
        // Write supplies the UUIDs that the entries lack: 16 bytes each, and different for the
        // two, as checked below.
        EXPECT_EQ(read.Content.Entries[i].Uuid.size(), 16u);
    }
    ASSERT_EQ(read.Content.Entries[1].History.size(), 1u);
    // Protected values share one key stream that is used up in document order. A history password
    // decrypted out of its turn would come out garbled, and so would the protected values after
    // it.
    ExpectSameEntry(read.Content.Entries[1].History[0], database.Entries[1].History[0]);
    EXPECT_NE(read.Content.Entries[0].Uuid, read.Content.Entries[1].Uuid);
}

// XML cannot hold a control character even escaped: such a value goes
// protected. A protected value that is not UTF-8 reads as KeePass reads it.
TEST(KdbxFile, ValuesXmlCannotHoldComeBackAndBadUtf8IsMended)
{
    Kdbx::Database database;
    database.Entries.push_back(MakeEntry("Bell\x07", "pw"));
    database.Entries[0].Fields.emplace_back("Raw", "\xff\xfe");
    const Kdbx::ReadResult read = Kdbx::Read(Written(database), Password("pw"));
    ASSERT_EQ(read.Outcome, Kdbx::Problem::None) << read.Message;
    ASSERT_EQ(read.Content.Entries.size(), 1u);
    EXPECT_EQ(read.Content.Entries[0].Title, "Bell\x07");
    // Each of the two bad bytes is replaced by its own U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(read.Content.Entries[0].Fields.back().second, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(KdbxFile, ReferencesToAnotherEntrysFieldAreResolved)
{
    Kdbx::Database database;
    for (const char* title : {"Bank", "Card", "Chain", "Other"}) {
        Kdbx::Entry& entry = database.Entries.emplace_back(MakeEntry(title, "own"));
        // The size is read after the entry was added, so the last byte runs from 1 for Bank to 4
        // for Other.
        entry.Uuid = std::string(15, '\x01') + static_cast<char>(database.Entries.size());
    }
    database.Entries[0].Password = "b@nk";
    // 0101...01 then 01, 02, 03: the entries' UUIDs in hexadecimal.
    std::string hex;
    for (int i = 0; i < 15; ++i) {
        hex += "01";
    }
    const auto text = [](const std::string& s) { return PlainBytes(s.data(), s.size()); };
    database.Entries[1].Password = text("{REF:P@I:" + hex + "01}");
    // A lower-case reference counts too. The first part takes Bank's user name, "ann", the second
    // Chain's title, and the text between them stays.
    database.Entries[1].UserName = text("{ref:u@i:" + hex + "01} and {REF:T@I:" + hex + "03}");
    database.Entries[2].Password = text("{REF:P@I:" + hex + "02}");  // Card's, a reference too
    database.Entries[3].Password = "{REF:P@T:Bank}";                 // by title: left alone
    database.Entries[3].Notes = text("{REF:P@I:" + hex + "FF}");     // no such entry
    Kdbx::ResolveReferences(database);
    // Chain points to Card and Card to Bank, so both must end with Bank's password; a single
    // replacement in Chain could leave Card's reference standing there.
    EXPECT_EQ(database.Entries[1].Password, "b@nk");
    EXPECT_EQ(database.Entries[1].UserName, "ann and Chain");
    EXPECT_EQ(database.Entries[2].Password, "b@nk");
    EXPECT_EQ(database.Entries[3].Password, "{REF:P@T:Bank}");
    // A reference that finds no entry stays as written instead of becoming empty.
    EXPECT_EQ(std::string(database.Entries[3].Notes.c_str()), "{REF:P@I:" + hex + "FF}");
}

// Each pass would multiply the field by its hundred references to itself.
TEST(KdbxFile, ReferencesToThemselvesStopGrowingAtTheirBound)
{
    Kdbx::Database database;
    Kdbx::Entry& entry = database.Entries.emplace_back(MakeEntry("Loop", "own"));
    entry.Uuid = std::string(16, '\x01');
    std::string hex;
    for (int i = 0; i < 16; ++i) {
        hex += "01";
    }
    const std::string reference = "{REF:P@I:" + hex + "}";
    PlainBytes password;
    // One reference is 42 characters, so the password starts at 4,200 bytes.
    for (int i = 0; i < 100; ++i) {
        password.append(reference.data(), reference.size());
    }
    entry.Password = password;
    Kdbx::ResolveReferences(database);
    // Replacing all hundred references once gives 420,000 bytes. More than that is expected, so a
    // second round has to begin; in full it would reach 42,000,000 bytes, past the 32 MiB of
    // growth allowed below.
    EXPECT_GT(database.Entries[0].Password.size(), password.size() * 100);
    EXPECT_LE(database.Entries[0].Password.size(), password.size() + (std::size_t{32} << 20));
}

TEST(KdbxFile, TimesReadInBothForms)
{
    EXPECT_EQ(Kdbx::Format::ParseTime("2023-11-14T22:13:20Z"), 1700000000);
    // WriteTime gives the second form, the Base64 of a 64-bit count of seconds.
    EXPECT_EQ(Kdbx::Format::ParseTime(std::string(Kdbx::Format::WriteTime(1700000000).c_str())),
              1700000000);
    EXPECT_FALSE(Kdbx::Format::ParseTime("2023-13-14T22:13:20Z"));
    // Four Base64 characters hold just three bytes, too few for that count.
    EXPECT_FALSE(Kdbx::Format::ParseTime("AAAA"));
}

// Writes value over the 8 bytes after a variant dictionary's item name.
std::string WithUInt64(std::string file, const char* name, std::uint64_t value)
{
    // An item is its type (5 for UInt64), the name's length, the name, the value's length and the
    // value. The name's length is fixed at 1 here, so only one-letter names can be found. The
    // explicit sizes keep the zero bytes in the strings.
    const std::string item =
        std::string("\x05\x01\x00\x00\x00", 5) + name + std::string("\x08\x00\x00\x00", 4);
    const auto at = file.find(item);
    EXPECT_NE(at, std::string::npos) << name;
    for (std::size_t i = 0; i < 8; ++i) {
        // Lowest byte first: for 1 << 42 only the byte at index 5 is set, to 4.
        file[at + item.size() + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return file;
}

std::string Flipped(std::string file, std::size_t at)
{
    // Flipping one bit is certain to change the byte and leaves the file's length alone.
    file[at] = static_cast<char>(file[at] ^ 0x01);
    return file;
}

// One way to spoil a file. Make gets the good bytes and the size of the outer header, from which
// it finds its target; Message is only a part of the expected text.
struct Refusal {
    const char* Name;
    std::string (*Make)(const std::string& good, std::size_t headerSize);
    const char* Password;
    Kdbx::Problem Expected;
    const char* Message;
};

std::string XmlWithEntity(const std::string&, std::size_t)
{
    const std::string key(64, 'k');
    PlainBytes payload = Kdbx::Format::InnerHeader(key);
    payload +=
        "<?xml version=\"1.0\"?><!DOCTYPE KeePassFile [<!ENTITY a \"aaaa\">]>"
        "<KeePassFile><Meta><DatabaseName>&a;</DatabaseName></Meta></KeePassFile>";
    // The payload is sealed properly with the right password, so hashes and HMACs match and the
    // refusal has to come from the XML reader.
    const PlainBytes file = Kdbx::Format::WrapPayload(payload, Password("pw"), Cheap());
    return std::string(file.data(), file.size());
}

// After the header of size h come its 32-byte SHA-256 at h and its HMAC at h + 32; blocks start at
// h + 64, each with a 32-byte HMAC, a 4-byte size and its data. So h + 40 hits the header's HMAC,
// and h + 64 + 32 the first block's size. The HMAC depends on the key, so damage there looks like
// a wrong password. The file ends in an empty block of 36 bytes, whose HMAC LastBlock changes.
const Refusal kRefusals[] = {
    {"WrongPassword", [](const std::string& g, std::size_t) { return g; }, "pW",
     Kdbx::Problem::WrongKey, "wrong password or key file"},
    {"HeaderByte", [](const std::string& g, std::size_t) { return Flipped(g, 60); }, "pw",
     Kdbx::Problem::Damaged, "its header is damaged"},
    {"HeaderHash", [](const std::string& g, std::size_t h) { return Flipped(g, h + 5); }, "pw",
     Kdbx::Problem::Damaged, "its header is damaged"},
    {"HeaderHmac", [](const std::string& g, std::size_t h) { return Flipped(g, h + 40); }, "pw",
     Kdbx::Problem::WrongKey, "wrong password or key file"},
    {"FirstBlockHmac", [](const std::string& g, std::size_t h) { return Flipped(g, h + 64 + 3); },
     "pw", Kdbx::Problem::Damaged, "block 0 is damaged"},
    {"FirstBlockSize", [](const std::string& g, std::size_t h) { return Flipped(g, h + 64 + 32); },
     "pw", Kdbx::Problem::Damaged, "block 0"},
    {"FirstBlockData", [](const std::string& g, std::size_t h) { return Flipped(g, h + 64 + 40); },
     "pw", Kdbx::Problem::Damaged, "block 0 is damaged"},
    {"LastBlock", [](const std::string& g, std::size_t) { return Flipped(g, g.size() - 36); }, "pw",
     Kdbx::Problem::Damaged, "block 1 is damaged"},
    {"CutFile", [](const std::string& g, std::size_t) { return g.substr(0, g.size() - 20); }, "pw",
     Kdbx::Problem::Damaged, "cut short"},
    {"CutInHeader", [](const std::string& g, std::size_t) { return g.substr(0, 100); }, "pw",
     Kdbx::Problem::Damaged, "header"},
    {"Twofish",
     [](const std::string& g, std::size_t) {
         std::string file = g;
         // Both identifiers are 16 bytes, so the field's length stays right. The header's hash no
         // longer matches, yet the cipher is what gets reported: it is checked before the hash.
         file.replace(file.find(Kdbx::Format::ChaCha20Uuid), 16, Kdbx::Format::TwofishUuid);
         return file;
     },
     "pw", Kdbx::Problem::Unsupported, "Twofish"},
    {"Argon2MemoryOverTheBound",
     [](const std::string& g, std::size_t) { return WithUInt64(g, "M", std::uint64_t{1} << 42); },
     "pw", Kdbx::Problem::TooCostly, "MiB of memory"},
    {"Argon2IterationsOverTheBound",
     [](const std::string& g, std::size_t) { return WithUInt64(g, "I", 1'000'000'000); }, "pw",
     Kdbx::Problem::TooCostly, "iterations"},
    {"XmlWithAnEntity", XmlWithEntity, "pw", Kdbx::Problem::Damaged, "document type declaration"},
    {"NotKeePass", [](const std::string&, std::size_t) { return std::string(200, 'x'); }, "pw",
     Kdbx::Problem::NotKdbx, "not a KeePass file"},
    {"NewerVersion",
     [](const std::string& g, std::size_t) {
         std::string file = g;
         // Two 4-byte signatures and the 2-byte minor version come first, so byte 10 is the low
         // byte of the major version.
         file[10] = 5;
         return file;
     },
     "pw", Kdbx::Problem::UnknownVersion, "version 5"},
};

class KdbxRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(KdbxRefusal, IsNamedAndGivesNoContent)
{
    // Static, so the good file is written once and shared by the cases that run in the same
    // process.
    static const std::string good = Written(TwoEntries());
    Kdbx::Format::OuterHeader header;
    ASSERT_FALSE(Kdbx::Format::ParseOuterHeader(good, Kdbx::Limits(), header));
    const Refusal& refusal = GetParam();
    // The header's size differs with its content, so offsets are taken from the parsed header
    // instead of being fixed in the table.
    const std::string bad = refusal.Make(good, header.Size);
    const Kdbx::ReadResult read = Kdbx::Read(bad, Password(refusal.Password));
    EXPECT_EQ(read.Outcome, refusal.Expected) << read.Message;
    EXPECT_NE(read.Message.find(refusal.Message), std::string::npos) << read.Message;
    EXPECT_TRUE(read.Content.Entries.empty());
    for (const char* secret : {"pw", "m-pw", "Bank", "ann"}) {
        // Messages must not repeat passwords or entry texts. The spaces around the word avoid
        // false hits: "cannot", for one, contains "ann".
        EXPECT_EQ(read.Message.find(std::string(" ") + secret + " "), std::string::npos)
            << read.Message;
    }
}

INSTANTIATE_TEST_SUITE_P(Each, KdbxRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.Name); });

// A document that declares nothing still reads; the entity alone is refused.
TEST(KdbxFile, XmlWithoutDoctypeButAnEntityReferenceIsRefused)
{
    // The document has no protected values, so a stream without a key will do.
    Kdbx::Crypto::InnerStream none;
    Kdbx::Database database;
    const Kdbx::Format::Fault fault = Kdbx::Format::ParseXml(
        "<KeePassFile><Meta><DatabaseName>&xxe;</DatabaseName></Meta></KeePassFile>", none,
        Kdbx::Limits(), database);
    EXPECT_EQ(fault.What, Kdbx::Problem::Damaged);
    // The refusal must come before anything is stored, not even an empty or literal form of the
    // reference.
    EXPECT_TRUE(database.Name.empty());
}

TEST(KdbxFile, Argon2MemoryIsBoundAsASealedDataFilesIs)
{
    // Compared with the function itself rather than a number, since the bound depends on the
    // memory of the machine that runs the test.
    EXPECT_EQ(Kdbx::Limits().MaxArgon2MemoryBytes, MaxDerivationMemoryBytes(PhysicalMemoryBytes()));
}

TEST(KdbxFile, AesKdfRoundsOverTheBoundAreRefusedBeforeDeriving)
{
    Kdbx::Limits limits;
    limits.MaxAesRounds = 10;
    Kdbx::Format::VariantDictionary d;
    d["$UUID"] = {Kdbx::Format::VariantType::Bytes, std::string(Kdbx::Format::AesKdfUuid)};
    d["S"] = {Kdbx::Format::VariantType::Bytes, std::string(32, 's')};
    // Eleven rounds, lowest byte first, one more than the limit of 10. The length is given because
    // the text would otherwise end at its first zero byte.
    d["R"] = {Kdbx::Format::VariantType::UInt64, std::string("\x0b\0\0\0\0\0\0\0", 8)};
    Kdbx::Format::VariantDictionary read;
    ASSERT_FALSE(
        Kdbx::Format::ParseVariantDictionary(Kdbx::Format::WriteVariantDictionary(d), read));
    EXPECT_EQ(read.at("R").Value, d.at("R").Value);
    std::string file = Written(TwoEntries());
    const std::string dictionary = Kdbx::Format::WriteVariantDictionary(d);
    // The KDF field replaced: id 11, its length, the dictionary.
    Kdbx::Format::OuterHeader header;
    ASSERT_FALSE(Kdbx::Format::ParseOuterHeader(file, Kdbx::Limits(), header));
    // The signatures and the version take 12 bytes; the header fields follow.
    std::string rebuilt = file.substr(0, 12);
    std::size_t pos = 12;
    // Each field is a one-byte id, a 4-byte length and that many bytes of data. All are copied
    // unchanged except the one with id 11.
    while (pos < header.Size) {
        const char id = file[pos];
        std::uint32_t length = 0;
        std::memcpy(&length, file.data() + pos + 1, 4);
        std::string data = file.substr(pos + 5, length);
        if (id == 11) {
            data = dictionary;
        }
        rebuilt += id;
        const auto size = static_cast<std::uint32_t>(data.size());
        rebuilt.append(reinterpret_cast<const char*>(&size), 4);
        rebuilt += data;
        // The step uses the length read from the original file, not the size of the replaced data,
        // because pos walks the original.
        pos += 5 + length;
    }
    // The stored hash still belongs to the old header. TooCostly is expected all the same, so the
    // bound must be checked before the hash.
    rebuilt += file.substr(header.Size);
    const Kdbx::ReadResult result = Kdbx::Read(rebuilt, Password("pw"), limits);
    EXPECT_EQ(result.Outcome, Kdbx::Problem::TooCostly) << result.Message;
    EXPECT_NE(result.Message.find("11 rounds"), std::string::npos) << result.Message;
}

// Key files of each form KeePass knows, given to keepassxc-cli with a password.
struct KeyFileForm {
    const char* Name;
    std::string Bytes;
};

// The form is told from the content: XML, exactly 32 bytes, exactly 64 hexadecimal digits, or
// anything else, which is hashed. Changing the length of Raw32 or Hex64 would turn it into the
// last form. Xml20 must stay at index 1, where the test of a wrong hash takes it.
const KeyFileForm kKeyFiles[] = {
    {"Xml10",
     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<KeyFile><Meta><Version>1.00</Version></Meta>"
     "<Key><Data>AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=</Data></Key></KeyFile>\n"},
    {"Xml20",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KeyFile>\n<Meta><Version>2.0</Version></Meta>\n"
     "<Key><Data Hash=\"98D462B4\">\n 10E11BF2 B174F6E4 C446D5A9 4DE2A7F7\n 1B2FAAEB DD36E5D4 "
     "ED43D934 4F42D7AA\n</Data></Key>\n</KeyFile>"},
    {"Raw32", std::string("0123456789abcdef0123456789ABCDEF")},
    {"Hex64", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"},
    {"Hashed", "any other bytes make a key by their SHA-256\n"},
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one from TempFolderTest.
class KdbxKeyFile : public TempFolderTest, public ::testing::WithParamInterface<KeyFileForm> {};

TEST_P(KdbxKeyFile, OpensWhatKeePassXcMade)
{
    if (access("/usr/bin/keepassxc-cli", X_OK) != 0) {
        GTEST_SKIP() << "keepassxc-cli is missing: install Debian's package keepassxc";
    }
    const KeyFileForm& form = GetParam();
    WriteBytes(File("k.key"), form.Bytes);
    // Creating a database asks for the password twice; adding an entry asks for the database's
    // password and then the entry's. Each command therefore gets its own input file.
    WriteBytes(File("in"), "pw\npw\n");
    WriteBytes(File("in2"), "pw\nentry-pw\n");
    const std::string db = std::string(File("k.kdbx").fn_str());
    // The offscreen platform lets the Qt program run on a machine without a display.
    const std::string prefix = "QT_QPA_PLATFORM=offscreen /usr/bin/keepassxc-cli ";
    ASSERT_EQ(std::system((prefix + "db-create -q -p --set-key-file '" +
                           std::string(File("k.key").fn_str()) + "' '" + db + "' < '" +
                           std::string(File("in").fn_str()) + "' > /dev/null 2>&1")
                              .c_str()),
              0);
    ASSERT_EQ(std::system((prefix + "add -q -k '" + std::string(File("k.key").fn_str()) +
                           "' -u ann -p '" + db + "' Bank < '" + std::string(File("in2").fn_str()) +
                           "' > /dev/null 2>&1")
                              .c_str()),
              0);
    EXPECT_EQ(ReadBytes(File("k.key")), form.Bytes);  // used, not replaced
    Kdbx::Credentials credentials = Password("pw");
    credentials.KeyFile = SecretBytes(form.Bytes);
    const std::string file = ReadBytes(File("k.kdbx"));
    const Kdbx::ReadResult read = Kdbx::Read(file, credentials);
    ASSERT_EQ(read.Outcome, Kdbx::Problem::None) << read.Message;
    ASSERT_EQ(read.Content.Entries.size(), 1u);
    EXPECT_EQ(read.Content.Entries[0].Password, "entry-pw");
    // The password alone must fail, which shows that the key file really took part in the key.
    EXPECT_EQ(Kdbx::Read(file, Password("pw")).Outcome, Kdbx::Problem::WrongKey);
}

INSTANTIATE_TEST_SUITE_P(Each, KdbxKeyFile, ::testing::ValuesIn(kKeyFiles),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(KdbxFile, AKeyFileWhoseHashDoesNotMatchIsRefused)
{
    std::string bytes = kKeyFiles[1].Bytes;
    // Only the last digit of the checksum changes; the key data stay the same.
    bytes.replace(bytes.find("98D462B4"), 8, "98D462B5");
    Kdbx::Credentials credentials = Password("pw");
    credentials.KeyFile = SecretBytes(bytes);
    // The database was written without a key file, so this key would not fit anyway. The fault in
    // the key file has to be reported as such, not as a wrong key.
    EXPECT_EQ(Kdbx::Read(Written(TwoEntries()), credentials).Outcome, Kdbx::Problem::BadKeyFile);
}

}  // namespace
