// The sealed layout against a reader and a writer written here from its byte
// table alone, with libsodium called directly.
#include "DataSession.h"
#include "PlainText.h"
#include "TempFolder.h"

#include <sodium.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Has a letter of two bytes in UTF-8, an apostrophe and a space, so a key derived from another
// encoding of the password would not match.
const wxString kPassword = wxString::FromUTF8("c\xC5\x93ur-d'or 42");

// The password goes into the records as well as into the key; passing another one lets a test set
// the two apart.
DataFileSnapshot Sample(const wxString& password = kPassword)
{
    DataFileSnapshot s;
    s.Parameters = {"FV1.11",      "1.634 2026-03-14 21:30",
                    password,      "120",
                    "15",          "3",
                    "OuiAfficher", "11",
                    "NON",         "10",
                    "12"};
    s.LoginIds = {"me@example.org"};
    s.Sites = {
        {"Bank", "https://bank.example", "me", "s3cret", "2026-01-02T03:04:05", "EmptyData", 7},
        {wxString::FromUTF8("Caf\xC3\xA9"), "", "me@example.org", "x", "2026-01-01T00:00:00",
         "notes", 0}};
    return s;
}

// Gives bytes, not characters: the accented letter of kPassword counts as two, and the key is
// derived from those bytes.
std::string Utf8(const wxString& text)
{
    return std::string(text.utf8_str().data(), text.utf8_str().length());
}

// Reads four bytes with the lowest first, starting from the highest so that each step shifts the
// earlier ones up. Bytes 00 00 01 00 give 65536. The caller must make sure that four bytes are
// there from the given place.
std::uint32_t Le32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        // The cast to unsigned char matters: a char of 0x80 or more may be negative, and its sign
        // bits would spill over the bytes already read.
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// The inverse of Le32: 8192 is 0x2000 and is appended as 00 20 00 00.
void PutLe32(std::string& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
    }
}

// Derives the 32-byte key from the password and the header of the file: passes at byte 9, memory
// in KiB at 13, 16 bytes of salt at 17. The file must therefore hold at least its first 33 bytes.
std::string Key(const std::string& password, const std::string& file)
{
    std::string key(32, '\0');
    const auto* salt = reinterpret_cast<const unsigned char*>(file.data()) + 17;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return the key. The memory is widened to size_t before the multiplication, which in 32 bits
    // would wrap from 4 GiB on.
    EXPECT_EQ(crypto_pwhash(reinterpret_cast<unsigned char*>(key.data()), key.size(),
                            password.data(), password.size(), salt, Le32(file, 9),
                            std::size_t{Le32(file, 13)} * 1024, crypto_pwhash_ALG_ARGON2ID13),
              0);
    return key;
}

// The table, read byte by byte.
std::optional<std::string> IndependentRead(const std::string& file, const std::string& password)
{
    // The header takes 57 bytes: 8 of magic, 1 of layout number, 4 and 4 of costs, 16 of salt and
    // 24 of nonce. The tag adds 16. Checking the size first keeps the reads below in range and the
    // subtraction for the plaintext from wrapping round.
    if (file.size() < 57 + 16 || file.compare(0, 8, "CLAVSEAL") != 0 || file[8] != 1) {
        return std::nullopt;
    }
    const std::string key = Key(password, file);
    std::string plain(file.size() - 57 - 16, '\0');
    unsigned long long length = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    // The 57 header bytes are authenticated along with the ciphertext, and the nonce is read from
    // byte 33. A changed header, a changed ciphertext and a wrong key all fail here in the same
    // way.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(plain.data()), &length, nullptr, bytes + 57,
            file.size() - 57, bytes, 57, bytes + 33,
            reinterpret_cast<const unsigned char*>(key.data())) != 0) {
        return std::nullopt;
    }
    plain.resize(length);
    return plain;
}

// The table, written byte by byte, at a cost of our choosing.
std::string IndependentWrite(const std::string& plain, const std::string& password,
                             std::uint32_t ops = 1, std::uint32_t memKiB = 8192)
{
    std::string file = "CLAVSEAL";
    file.push_back(1);
    PutLe32(file, ops);
    PutLe32(file, memKiB);
    // One draw for both: the first 16 bytes become the salt at 17, the other 24 the nonce at 33.
    std::string random(16 + 24, '\0');
    randombytes_buf(random.data(), random.size());
    file += random;
    // Key reads the costs and the salt out of the header, so it can only be called once they have
    // been appended.
    const std::string key = Key(password, file);
    // Room for the plaintext and the 16-byte tag that the encryption appends.
    std::string cipher(plain.size() + 16, '\0');
    unsigned long long length = 0;
    // Points into the string, so the file must not grow until the encryption has finished with it;
    // the ciphertext is joined on only in the return.
    const auto* header = reinterpret_cast<const unsigned char*>(file.data());
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        reinterpret_cast<unsigned char*>(cipher.data()), &length,
        reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), header, 57, nullptr,
        header + 33, reinterpret_cast<const unsigned char*>(key.data()));
    cipher.resize(length);
    return file + cipher;
}

class SealedFile : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // Returns 0 the first time, 1 when the library is already set up and a negative number on
        // failure. It has to come before the other libsodium calls of the tests.
        ASSERT_GE(sodium_init(), 0);
        Path = File("Clavorium.ini");
    }

    // Saves through a new session that is never told a layout, so the file shows what the program
    // chooses by itself.
    std::string WrittenByProgram(const DataFileSnapshot& snapshot = Sample())
    {
        DataSession session(Path);
        session.StartNew();
        session.Write(snapshot);
        return ReadBytes(Path);
    }

    wxString Path;
};

TEST_F(SealedFile, TheProgramsFileOpensInAnIndependentReader)
{
    const std::string file = WrittenByProgram();
    // The program's own costs: 3 passes over 65536 KiB, which is 64 MiB.
    EXPECT_EQ(Le32(file, 9), 3u);
    EXPECT_EQ(Le32(file, 13), 65536u);
    const std::optional<std::string> plain = IndependentRead(file, Utf8(kPassword));
    ASSERT_TRUE(plain);
    // Exactly the classic plaintext, padding aside.
    EXPECT_EQ(*plain, AsString(BuildRecordText(Sample())));
    // Shows that the reader does check the key, so its success above means something.
    EXPECT_FALSE(IndependentRead(file, "wrong"));
}

TEST_F(SealedFile, AnIndependentWritersFileOpensInTheProgram)
{
    WriteBytes(Path, IndependentWrite(AsString(BuildRecordText(Sample())), Utf8(kPassword)));
    DataSession session(Path);
    ASSERT_EQ(session.Open(), SessionProblem::None);
    EXPECT_EQ(session.FileLayout(), DataFileLayout::Sealed);
    // Opening reads only what stands outside the encryption; the sites are there after Unlock.
    EXPECT_FALSE(session.HasContent());
    ASSERT_EQ(session.Unlock(kPassword), SessionProblem::None);
    const ParsedDataFile& file = session.File();
    EXPECT_EQ(file.Header.ApplicationPassword, kPassword);
    ASSERT_EQ(file.Sites.size(), 3u);  // two sites and the nameless record of the end marker
    EXPECT_EQ(file.Sites[1].WebSite, wxString::FromUTF8("Caf\xC3\xA9"));
    EXPECT_EQ(file.Sites[0].UserPassword, "s3cret");
    EXPECT_EQ(file.Sites[0].AccessCount, 7);
}

// The window reads the names ahead of the rest: the text kept after the
// key is right is the plaintext, and its parse is the one Unlock makes.
TEST_F(SealedFile, ATextKeptAtUnlockIsParsedAsUnlockParsesIt)
{
    DataFileSnapshot many = Sample();
    // The names differ in their number, so the file has no duplicates until one is added on
    // purpose further down.
    for (int i = 0; i < 12000; ++i) {  // past a mebibyte: a file the window reads ahead
        many.Sites.push_back({wxString::Format("site %04d", i), "https://example.org/", "me",
                              "secret", "2026-01-01T00:00:00", "EmptyData", i % 20});
    }
    const std::string plain = AsString(BuildRecordText(many));
    ASSERT_GT(plain.size(), 1u << 20);
    WriteBytes(Path, IndependentWrite(plain, Utf8(kPassword)));

    // Takes the ordinary way through Unlock and serves as the measure for the session that parses
    // later.
    DataSession whole(Path);
    ASSERT_EQ(whole.Open(), SessionProblem::None);
    ASSERT_EQ(whole.Unlock(kPassword), SessionProblem::None);

    DataSession session(Path);
    ASSERT_EQ(session.Open(), SessionProblem::None);
    // A wrong password must not spoil the session: the right one is tried next without opening the
    // file again.
    EXPECT_EQ(session.UnlockKeepingText("wrong"), SessionProblem::WrongPassword);
    ASSERT_EQ(session.UnlockKeepingText(kPassword), SessionProblem::None);
    // The password has been proved right by now, but there is no content before ParseKept.
    EXPECT_FALSE(session.HasContent());
    EXPECT_EQ(session.KeptText(), plain);
    ASSERT_EQ(session.ParseKept(), SessionProblem::None);
    EXPECT_TRUE(session.HasContent());
    EXPECT_EQ(session.KeptText(), plain);  // read ahead meanwhile, maybe
    EXPECT_EQ(session.File().Header.ApplicationPassword, kPassword);
    ASSERT_EQ(session.File().Sites.size(), whole.File().Sites.size());
    for (std::size_t i = 0; i < whole.File().Sites.size(); ++i) {
        EXPECT_EQ(session.File().Sites[i].WebSite, whole.File().Sites[i].WebSite);
        EXPECT_EQ(session.File().Sites[i].UserPassword, whole.File().Sites[i].UserPassword);
    }
    EXPECT_EQ(session.Check().Sites, whole.Check().Sites);
    // Must clear the kept plaintext together with the parsed sites, as both hold the passwords.
    session.ReleaseContent();
    EXPECT_TRUE(session.KeptText().empty());

    many.Sites.push_back(many.Sites.back());  // a name twice: refused, as by Unlock
    WriteBytes(Path, IndependentWrite(AsString(BuildRecordText(many)), Utf8(kPassword)));
    ASSERT_EQ(session.Open(), SessionProblem::None);
    // The password is right and the text is kept, so the duplicate name can only come to light in
    // the parse.
    ASSERT_EQ(session.UnlockKeepingText(kPassword), SessionProblem::None);
    EXPECT_EQ(session.ParseKept(), SessionProblem::Refused);
    EXPECT_FALSE(session.Check().Loadable());
}

TEST_F(SealedFile, EachSaveTakesAFreshNonceAndAChangedPasswordAFreshSalt)
{
    // Written at the program's own costs: with weaker ones the first save would raise them under a
    // new salt, and the comparison of the first 33 bytes would fail.
    WriteBytes(Path, IndependentWrite(AsString(BuildRecordText(Sample())), Utf8(kPassword),
                                      Sealed::OpsLimit, Sealed::MemLimitKiB));
    DataSession session(Path);
    ASSERT_EQ(session.Open(), SessionProblem::None);
    ASSERT_EQ(session.Unlock(kPassword), SessionProblem::None);
    const std::string before = ReadBytes(Path);

    session.Write(Sample());
    const std::string first = ReadBytes(Path);
    session.Write(Sample());
    const std::string second = ReadBytes(Path);
    // Same password: the salt and costs it was opened with, a new nonce each time.
    EXPECT_EQ(first.substr(0, 33), before.substr(0, 33));
    // The key stays the same between these two saves, so a repeated nonce would encrypt both texts
    // with the same keystream.
    EXPECT_NE(first.substr(33, 24), second.substr(33, 24));
    EXPECT_TRUE(IndependentRead(second, Utf8(kPassword)));

    session.Write(Sample("new password"));
    const std::string changed = ReadBytes(Path);
    // Bytes 17 to 32 are the salt. A new password needs a new key in any case, and it must not
    // take over the old salt.
    EXPECT_NE(changed.substr(17, 16), before.substr(17, 16));
    EXPECT_EQ(Le32(changed, 9), 3u);
    EXPECT_FALSE(IndependentRead(changed, Utf8(kPassword)));
    EXPECT_TRUE(IndependentRead(changed, "new password"));
}

TEST_F(SealedFile, AClassicFileStaysClassicUntilTheLayoutIsChanged)
{
    BlowfishContext cipher{};
    BlowfishInit(cipher, 0, 0);
    WriteBytes(Path, AsString(EncipherDataFile(Sample(), cipher)));
    DataSession session(Path);
    ASSERT_EQ(session.Open(), SessionProblem::None);
    EXPECT_EQ(session.FileLayout(), DataFileLayout::Classic);
    EXPECT_TRUE(session.HasContent());
    // A classic file has its content as soon as it is opened, yet the password typed is still
    // checked against it.
    EXPECT_EQ(session.Unlock("wrong"), SessionProblem::WrongPassword);
    ASSERT_EQ(session.Unlock(kPassword), SessionProblem::None);

    session.Write(Sample());
    // Classic enciphering gives the same bytes for the same snapshot, so the files can be compared
    // directly.
    EXPECT_EQ(ReadBytes(Path), AsString(EncipherDataFile(Sample(), cipher)));

    session.SetSaveLayout(DataFileLayout::Sealed);
    session.Write(Sample());
    // A sealed file differs at each save through its nonce, so what is compared is the plaintext
    // inside.
    EXPECT_EQ(IndependentRead(ReadBytes(Path), Utf8(kPassword)),
              AsString(BuildRecordText(Sample())));

    session.SetSaveLayout(DataFileLayout::Classic);
    session.Write(Sample());
    EXPECT_EQ(ReadBytes(Path), AsString(EncipherDataFile(Sample(), cipher)));
}

// A file the program must refuse, and what it must say.
struct Refusal {
    const char* Name;
    // Changes the bytes of a good sealed file before they are written to disk; it may also shorten
    // them.
    std::function<void(std::string&)> Spoil;
    SessionProblem AtOpen;
    // Rows that are refused at opening leave this at {}, and the test does not look at it then.
    SessionProblem AtUnlock;  // when it opens
    // Null stands for the right password, so that the damage alone is to blame for the refusal.
    const char* Password = nullptr;
};

// Toggles the lowest bit, so the byte is certain to differ whatever it held.
void Flip(std::string& file, std::size_t at)
{
    file[at] = static_cast<char>(file[at] ^ 0x01);
}

class RefusedSealedFile : public SealedFile, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedSealedFile, IsRefusedAndLeftAsItWas)
{
    std::string file = IndependentWrite(AsString(BuildRecordText(Sample())), Utf8(kPassword));
    GetParam().Spoil(file);
    WriteBytes(Path, file);
    DataSession session(Path);
    const SessionProblem opened = session.Open();
    EXPECT_EQ(opened, GetParam().AtOpen);
    if (opened == SessionProblem::None) {
        const wxString password = GetParam().Password ? wxString(GetParam().Password) : kPassword;
        EXPECT_EQ(session.Unlock(password), GetParam().AtUnlock);
        // Failing to unlock must leave nothing readable behind.
        EXPECT_FALSE(session.HasContent());
    }
    EXPECT_FALSE(session.Reason().empty());
    EXPECT_EQ(ReadBytes(Path), file);
    EXPECT_EQ(Entries(), 1u);
}

const auto kNothing = [](std::string&) {};

// The split follows the header. Costs outside the accepted range are refused at opening, before a
// key is derived: a flip at byte 10 turns 1 pass into 257, one at byte 9 into 0. Damage that
// leaves a possible header, such as 8193 KiB instead of 8192, shows only when the tag fails, and
// is then reported as a wrong password. Cutting to 60 bytes leaves less than the 73 of header and
// tag.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedSealedFile,
    ::testing::Values(
        Refusal{"WrongPassword", kNothing, SessionProblem::None, SessionProblem::WrongPassword,
                "wrong password"},
        // Not sealed any more: read as a classic file, which it is not.
        Refusal{"Magic", [](std::string& f) { Flip(f, 3); }, SessionProblem::Refused, {}},
        Refusal{
            "LayoutNumber", [](std::string& f) { f[8] = 2; }, SessionProblem::SealedUnknown, {}},
        Refusal{"OpsLimit", [](std::string& f) { Flip(f, 10); }, SessionProblem::SealedUnknown, {}},
        Refusal{"OpsLimitLowBit",
                [](std::string& f) { Flip(f, 9); },
                SessionProblem::SealedUnknown,
                {}},
        Refusal{"MemLimit", [](std::string& f) { Flip(f, 13); }, SessionProblem::None,
                SessionProblem::WrongPassword},
        Refusal{"OversizeMemLimit",
                [](std::string& f) {
                    const std::string more = [] {
                        std::string b;
                        // One KiB above 1 GiB, the first value over the limit.
                        PutLe32(b, 1024 * 1024 + 1);
                        return b;
                    }();
                    f.replace(13, 4, more);
                },
                SessionProblem::SealedUnknown,
                {}},
        Refusal{"Salt", [](std::string& f) { Flip(f, 20); }, SessionProblem::None,
                SessionProblem::WrongPassword},
        Refusal{"Nonce", [](std::string& f) { Flip(f, 40); }, SessionProblem::None,
                SessionProblem::WrongPassword},
        Refusal{"Ciphertext", [](std::string& f) { Flip(f, 70); }, SessionProblem::None,
                SessionProblem::WrongPassword},
        Refusal{"Tag", [](std::string& f) { Flip(f, f.size() - 1); }, SessionProblem::None,
                SessionProblem::WrongPassword},
        Refusal{"CutShort", [](std::string& f) { f.resize(f.size() - 5); }, SessionProblem::None,
                SessionProblem::WrongPassword},
        Refusal{"CutToTheHeader",
                [](std::string& f) { f.resize(60); },
                SessionProblem::SealedUnknown,
                {}}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.Name; });

TEST_F(SealedFile, OnlyARegularFileOfAPossibleSizeIsOpened)
{
    EXPECT_EQ(DataSession(Path).Open(), SessionProblem::Missing);
    // The link points at nothing, yet the answer must be NotRegular and not Missing: the link
    // itself is judged, not its target.
    ASSERT_EQ(symlink((Folder + "/nowhere").fn_str(), Path.fn_str()), 0);
    EXPECT_EQ(DataSession(Path).Open(), SessionProblem::NotRegular);
    ASSERT_EQ(unlink(Path.fn_str()), 0);
    ASSERT_TRUE(wxMkdir(Path));
    EXPECT_EQ(DataSession(Path).Open(), SessionProblem::NotRegular);
    ASSERT_TRUE(wxRmdir(Path));
    ASSERT_EQ(mkfifo(Path.fn_str(), 0600), 0);
    // A plain blocking open of a pipe with no writer would wait for ever, so a wrong order of
    // checks shows here as a test that hangs.
    EXPECT_EQ(DataSession(Path).Open(), SessionProblem::NotRegular);
    ASSERT_EQ(unlink(Path.fn_str()), 0);
    // Sparse: the size is refused before a byte is read.
    WriteBytes(Path, "x");
    // truncate lengthens the one-byte file to a single byte over the limit without writing the
    // data in between.
    ASSERT_EQ(truncate(Path.fn_str(), MaxDataFileSize + 1), 0);
    EXPECT_EQ(DataSession(Path).Open(), SessionProblem::TooLarge);
}

TEST_F(SealedFile, ThePasswordTypedIsTheOneTheNextSaveSealsUnder)
{
    // Written by another program: its records hold a password nobody typed.
    WriteBytes(Path, IndependentWrite(AsString(BuildRecordText(Sample("held in the records"))),
                                      Utf8(kPassword)));
    DataSession session(Path);
    ASSERT_EQ(session.Open(), SessionProblem::None);
    ASSERT_EQ(session.Unlock(kPassword), SessionProblem::None);
    // The password that opened the file replaces the one found in its records, so the snapshot
    // taken below carries the typed one.
    EXPECT_EQ(session.File().Header.ApplicationPassword, kPassword);

    session.Write(SnapshotOf(session.File()));
    EXPECT_TRUE(IndependentRead(ReadBytes(Path), Utf8(kPassword)));
    EXPECT_FALSE(IndependentRead(ReadBytes(Path), "held in the records"));
}

TEST_F(SealedFile, OpeningAnotherFileForgetsTheKeyOfTheFirst)
{
    WriteBytes(Path, IndependentWrite(AsString(BuildRecordText(Sample())), Utf8(kPassword)));
    // One session is used for both files on purpose: the key, salt and costs of the first must not
    // live on into the second.
    DataSession session(Path);
    ASSERT_EQ(session.Open(), SessionProblem::None);
    ASSERT_EQ(session.Unlock(kPassword), SessionProblem::None);

    // The same place now holds a classic copy under another password, which
    // the user then protects: it must be sealed under that password.
    BlowfishContext cipher{};
    BlowfishInit(cipher, 0, 0);
    WriteBytes(Path, AsString(EncipherDataFile(Sample("classic password"), cipher)));
    // The second Open has to drop the sealing state. Otherwise the save below could reuse a key
    // that belongs to the earlier password.
    ASSERT_EQ(session.Open(), SessionProblem::None);
    ASSERT_EQ(session.Unlock("classic password"), SessionProblem::None);
    session.SetSaveLayout(DataFileLayout::Sealed);
    session.Write(Sample("classic password"));
    EXPECT_TRUE(IndependentRead(ReadBytes(Path), "classic password"));
    EXPECT_FALSE(IndependentRead(ReadBytes(Path), Utf8(kPassword)));
}

// Costs in the file as opened, then those expected after a save, and whether the salt must have
// changed.
struct CostCase {
    const char* Name;
    std::uint32_t Ops;
    std::uint32_t MemKiB;
    std::uint32_t OpsAfter;
    std::uint32_t MemKiBAfter;
    bool FreshSalt;
};

void PrintTo(const CostCase& c, std::ostream* os)
{
    *os << c.Name;
}

class CostsAtSave : public SealedFile, public ::testing::WithParamInterface<CostCase> {};

// Each cost is raised by itself to at least the program's own, 3 passes and 65536 KiB, and is
// never lowered. A file with 1 pass and 131072 KiB ends with 3 passes and keeps its 131072. The
// salt changes exactly in the rows where a cost was raised.
TEST_P(CostsAtSave, WeakOnesAreRaisedUnderAFreshSalt)
{
    const CostCase& c = GetParam();
    WriteBytes(Path, IndependentWrite(AsString(BuildRecordText(Sample())), Utf8(kPassword), c.Ops,
                                      c.MemKiB));
    const std::string before = ReadBytes(Path);
    DataSession session(Path);
    ASSERT_EQ(session.Open(), SessionProblem::None);
    ASSERT_EQ(session.Unlock(kPassword), SessionProblem::None);

    session.Write(Sample());
    const std::string after = ReadBytes(Path);
    EXPECT_EQ(Le32(after, 9), c.OpsAfter);
    EXPECT_EQ(Le32(after, 13), c.MemKiBAfter);
    // Compares two truth values, so it also fails when the salt was renewed without need.
    EXPECT_EQ(after.substr(17, 16) != before.substr(17, 16), c.FreshSalt);
    EXPECT_TRUE(IndependentRead(after, Utf8(kPassword)));
}

INSTANTIATE_TEST_SUITE_P(
    Costs, CostsAtSave,
    ::testing::Values(CostCase{"BothWeak", 1, 8192, 3, 65536, true},
                      CostCase{"FewerPasses", 2, 65536, 3, 65536, true},
                      CostCase{"LessMemory", 3, 32768, 3, 65536, true},
                      CostCase{"FewerPassesMoreMemory", 1, 131072, 3, 131072, true},
                      CostCase{"Ours", 3, 65536, 3, 65536, false},
                      CostCase{"MorePasses", 4, 65536, 4, 65536, false}),
    [](const ::testing::TestParamInfo<CostCase>& info) { return info.param.Name; });

struct MemoryCase {
    const char* Name;
    std::uint32_t MemKiB;
    // Memory of the computer in bytes, while the header counts in KiB; 0 means it could not be
    // found out.
    std::uint64_t Physical;
    bool Allowed;
};

void PrintTo(const MemoryCase& c, std::ostream* os)
{
    *os << c.Name;
}

class MemoryForTheKey : public ::testing::TestWithParam<MemoryCase> {};

// Above half the computer's memory a derivation would push the rest into swap.
TEST_P(MemoryForTheKey, IsAllowedUpToHalfOfTheComputers)
{
    SealedHeader header;
    // The only header field the rows vary; the others keep their defaults.
    header.MemLimitKiB = GetParam().MemKiB;
    EXPECT_EQ(MemoryAllowsDerivation(header, GetParam().Physical), GetParam().Allowed);
}

constexpr std::uint64_t GiB = std::uint64_t{1} << 30;

// 1024 * 1024 KiB is 1 GiB, exactly half of 2 GiB, and is allowed. With 1024 bytes less in the
// computer, half falls 512 bytes short and the header is refused. Unknown memory refuses nothing.
INSTANTIATE_TEST_SUITE_P(
    Headers, MemoryForTheKey,
    ::testing::Values(MemoryCase{"OursOnASmallComputer", 65536, GiB / 2, true},
                      MemoryCase{"ExactlyHalf", 1024 * 1024, 2 * GiB, true},
                      MemoryCase{"JustAboveHalf", 1024 * 1024, 2 * GiB - 1024, false},
                      MemoryCase{"TheLargestOnASmallComputer", 1024 * 1024, GiB + GiB / 2, false},
                      MemoryCase{"UnknownMemory", 1024 * 1024, 0, true}),
    [](const ::testing::TestParamInfo<MemoryCase>& info) { return info.param.Name; });

TEST(MemoryForTheKey, IsBoundByTheLayoutWhereTheComputersIsLargeOrUnknown)
{
    // The bound is the smaller of half the memory and 1 GiB: 1 GiB gives 512 MiB, while 16 GiB
    // would give 8 and is held at 1. Unknown memory falls back to the full 1 GiB.
    EXPECT_EQ(MaxDerivationMemoryBytes(GiB), GiB / 2);
    EXPECT_EQ(MaxDerivationMemoryBytes(16 * GiB), GiB);
    EXPECT_EQ(MaxDerivationMemoryBytes(0), GiB);
}

TEST(PhysicalMemory, IsKnownHere)
{
    // More than 64 MiB, which also rules out the 0 that stands for unknown and would switch off
    // the check against half the memory.
    EXPECT_GT(PhysicalMemoryBytes(), std::uint64_t{64} << 20);
}

}  // namespace
