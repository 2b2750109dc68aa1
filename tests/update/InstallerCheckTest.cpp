/*
 * Checks that an installer is taken out of a downloaded archive only when its signature fits the
 * maker's key, the offered version, the entry's name and the bytes. Archives are built in memory
 * with fresh key pairs, written to a temporary folder and handed to the extraction, whose reported
 * problem is compared with the expected one. Refused archives must leave nothing behind, and
 * accepted ones a private folder that the removal call clears again. Smaller tests cover entry
 * names, the key's text form and the signed message, and the last one signs with the OpenSSL
 * command line.
 */
#include "InstallerCheck.h"
#include "TempFolder.h"
#include "UpdateSite.h"

#include <wx/filename.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>

namespace {

using update_test::KeyPair;
using update_test::MakeZip;
using update_test::SignedArchive;

// Works for any case type with a Name member and gives GoogleTest a readable name for each row.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.Name;
}

// Entry is the path as stored in the archive; an empty FileName means that it must be refused.
struct EntryName {
    const char* Name;
    const char* Entry;
    const char* FileName;
};

class InstallerName : public ::testing::TestWithParam<EntryName> {};

TEST_P(InstallerName, IsTheBaseNameOrRefused)
{
    EXPECT_EQ(InstallerFileName(wxString::FromUTF8(GetParam().Entry)),
              wxString::FromUTF8(GetParam().FileName));
}

// Slash and backslash both separate folders, whatever the platform. A name that climbs out is
// refused as a whole and not cut down to its last part: "../x" gives "" and not "x". "setup/" has
// no base name left, so it is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Entries, InstallerName,
    ::testing::Values(
        EntryName{"Plain", "ClavoriumSetup.exe", "ClavoriumSetup.exe"},
        EntryName{"UnderAFolder", "setup/ClavoriumSetup.exe", "ClavoriumSetup.exe"},
        EntryName{"BackslashFolder", "setup\\ClavoriumSetup.exe", "ClavoriumSetup.exe"},
        EntryName{"ClimbsOut", "../x", ""}, EntryName{"ClimbsOutInside", "setup/../../x", ""},
        EntryName{"BackslashClimb", "..\\x", ""}, EntryName{"Dot", ".", ""},
        EntryName{"DotDot", "..", ""}, EntryName{"Folder", "setup/", ""},
        EntryName{"Empty", "", ""}, EntryName{"ControlCharacter", "setup\x01.exe", ""}),
    CaseName<EntryName>);

TEST(PublicKeyText, IsSixtyFourHexadecimalCharacters)
{
    PublicKey key{};
    // 64 digits make 32 bytes, with upper case in the first half and lower case in the second, so
    // both are tried.
    const wxString valid = "00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff";
    ASSERT_TRUE(ParsePublicKey(valid, key));
    EXPECT_EQ(key[0], 0x00);
    // Byte 10 comes from characters 20 and 21, the "AA"; byte 31 comes from the closing "ff".
    EXPECT_EQ(key[10], 0xAA);
    EXPECT_EQ(key[31], 0xFF);
    // One digit short, one too many, a letter outside the hexadecimal range and no text at all are
    // each refused.
    EXPECT_FALSE(ParsePublicKey(valid.Left(63), key));
    EXPECT_FALSE(ParsePublicKey(valid + "0", key));
    EXPECT_FALSE(ParsePublicKey("g" + valid.Mid(1), key));
    EXPECT_FALSE(ParsePublicKey("", key));
}

const std::string Installer = "#!/bin/sh\necho installing\n";
const std::string Version = "1635";

// One archive and the problem it should cause. The defaults supply the maker's public key and the
// normal size limit, so only rows about those two set them.
struct ArchiveCase {
    const char* Name;
    // Builds the archive from the maker's key and another one.
    std::function<std::string(const KeyPair& maker, const KeyPair& other)> Build;
    InstallerProblem Problem;
    bool WithKey = true;
    std::size_t MaxBytes = MaxArchiveBytes;
};

class ArchiveFolder : public TempFolderTest {
protected:
    // Writes the archive and an empty data folder side by side in the temporary folder, then
    // extracts. It also sets DataFolder, so Written may be called only after it.
    ExtractedInstaller Extract(const std::string& archiveBytes, const wxString& publicKeyHex,
                               std::size_t maxBytes = MaxArchiveBytes)
    {
        const wxString archive = File("Clavorium1635.zip");
        DataFolder = File("ClavoriumData");
        wxFileName::Mkdir(DataFolder);
        WriteBytes(archive, archiveBytes);
        return ExtractSignedInstaller({archive, DataFolder, publicKeyHex, Version, maxBytes});
    }

    wxArrayString Written() const { return update_test::NamesUnder(DataFolder); }

    wxString DataFolder;
};

class SignedInstaller : public ArchiveFolder, public ::testing::WithParamInterface<ArchiveCase> {};

// lstat does not follow links, so a symbolic link would show up as one and fail the checks for a
// folder or a regular file.
mode_t Mode(const wxString& path)
{
    struct stat status {};
    EXPECT_EQ(lstat(path.utf8_string().c_str(), &status), 0) << path;
    return status.st_mode;
}

TEST_P(SignedInstaller, IsWrittenOnlyWhenItsSignatureHolds)
{
    const KeyPair maker;
    const KeyPair other;
    // The key handed over is the maker's even where the other one signed; rows without a key pass
    // an empty text.
    const ExtractedInstaller result =
        Extract(GetParam().Build(maker, other), GetParam().WithKey ? maker.PublicHex() : "",
                GetParam().MaxBytes);

    // The two entries counted below are the archive and the data folder that Extract made.
    EXPECT_EQ(result.Problem, GetParam().Problem);
    // Nothing lands beside the data folder, whatever the entry's name.
    EXPECT_EQ(Entries(), 2u);
    // A refusal must give no path and leave the data folder empty, so that nothing unverified can
    // be started.
    if (GetParam().Problem != InstallerProblem::None) {
        EXPECT_TRUE(result.Path.empty());
        EXPECT_TRUE(Written().empty());
        return;
    }
    // A private folder of its own under the data folder, and the program's name for it.
    EXPECT_EQ(wxFileName(result.Folder).GetPath(), DataFolder);
    EXPECT_EQ(result.Path, wxFileName(result.Folder, InstallerFixedName).GetFullPath());
    // The private folder and the installer inside it make two names.
    EXPECT_EQ(Written().size(), 2u);
    EXPECT_TRUE(S_ISDIR(Mode(result.Folder)));
    // The mask drops the file type bits. 0700 gives the owner alone read, write and execute; the
    // installer needs the last to be run.
    EXPECT_EQ(Mode(result.Folder) & 0777, 0700u);
    EXPECT_TRUE(S_ISREG(Mode(result.Path)));
    EXPECT_EQ(Mode(result.Path) & 0777, 0700u);
    EXPECT_EQ(ReadBytes(result.Path), Installer);

    // The removal has to take the private folder along with the file, or one name would remain.
    RemoveExtractedInstaller(result);
    EXPECT_TRUE(Written().empty());
}

// A correct archive for the given key: the signature covers the version, this entry name and the
// installer.
std::string Signed(const char* name, const KeyPair& key)
{
    return update_test::SignedArchive(name, Installer, key, Version);
}

std::string Tampered(const KeyPair& maker)
{
    std::string changed = Installer;
    // Index 12 is the 'h' of "echo"; flipping its lowest bit makes it 'i'. The length stays the
    // same and the signature still belongs to the unchanged bytes, so only checking it can tell
    // the difference.
    changed[12] ^= 1;
    return MakeZip({{"ClavoriumSetup.exe", changed},
                    {"ClavoriumSetup.exe.sig", maker.Sign(update_test::MakerMessage(
                                                   Version, "ClavoriumSetup.exe", Installer))}});
}

// The signature of the installer's bytes alone, as makers once signed.
std::string BytesOnlySignature(const KeyPair& maker)
{
    return MakeZip(
        {{"ClavoriumSetup.exe", Installer}, {"ClavoriumSetup.exe.sig", maker.Sign(Installer)}});
}

// The rows separate a signature that is absent or unusable from one that is present but wrong.
// Most expect a refusal; the three that expect None include one whose entry has a folder and one
// named like a data file.
INSTANTIATE_TEST_SUITE_P(
    Archives, SignedInstaller,
    ::testing::Values(
        ArchiveCase{"Signed",
                    [](const KeyPair& maker, const KeyPair&) {
                        return Signed("ClavoriumSetup.exe", maker);
                    },
                    InstallerProblem::None},
        ArchiveCase{"SignedUnderAFolder",
                    [](const KeyPair& maker, const KeyPair&) {
                        return Signed("setup/ClavoriumSetup.exe", maker);
                    },
                    InstallerProblem::None},
        // Signed as it is, it still never takes its own name in the data folder.
        ArchiveCase{
            "SignedNamedAsTheDataFile",
            [](const KeyPair& maker, const KeyPair&) { return Signed("Clavorium.ini", maker); },
            InstallerProblem::None},
        ArchiveCase{"Tampered",
                    [](const KeyPair& maker, const KeyPair&) { return Tampered(maker); },
                    InstallerProblem::BadSignature},
        ArchiveCase{"SignedBytesOnly",
                    [](const KeyPair& maker, const KeyPair&) { return BytesOnlySignature(maker); },
                    InstallerProblem::BadSignature},
        ArchiveCase{"SignedByAnotherKey",
                    [](const KeyPair&, const KeyPair& other) {
                        return Signed("ClavoriumSetup.exe", other);
                    },
                    InstallerProblem::BadSignature},
        ArchiveCase{"NoSignature",
                    [](const KeyPair&, const KeyPair&) {
                        return MakeZip({{"ClavoriumSetup.exe", Installer}});
                    },
                    InstallerProblem::MissingSignature},
        ArchiveCase{"SignatureUnderAnotherName",
                    [](const KeyPair& maker, const KeyPair&) {
                        // The signature is looked up by the installer's full entry name plus
                        // ".sig", so one beside it under another name does not count.
                        return MakeZip({{"ClavoriumSetup.exe", Installer},
                                        {"Other.exe.sig", maker.Sign(Installer)}});
                    },
                    InstallerProblem::MissingSignature},
        ArchiveCase{"ShortSignature",
                    [](const KeyPair& maker, const KeyPair&) {
                        // Dropping the first byte leaves a signature of the wrong length, which is
                        // reported as missing and not as bad.
                        return MakeZip(
                            {{"ClavoriumSetup.exe", Installer},
                             {"ClavoriumSetup.exe.sig", maker.Sign(Installer).substr(1)}});
                    },
                    InstallerProblem::MissingSignature},
        ArchiveCase{"NoPublicKey",
                    [](const KeyPair& maker, const KeyPair&) {
                        // The archive itself is in order; without a key nothing can be verified,
                        // so it is refused all the same.
                        return Signed("ClavoriumSetup.exe", maker);
                    },
                    InstallerProblem::NoPublicKey, false},
        ArchiveCase{"ClimbingEntry",
                    [](const KeyPair& maker, const KeyPair&) { return Signed("../x", maker); },
                    InstallerProblem::BadEntryName},
        ArchiveCase{"FolderFirst",
                    [](const KeyPair& maker, const KeyPair&) {
                        // The folder entry comes first and decides the outcome, although a proper
                        // installer name follows it.
                        return MakeZip({{"setup/", ""},
                                        {"setup/ClavoriumSetup.exe", Installer},
                                        {"setup/ClavoriumSetup.exe.sig", maker.Sign(Installer)}});
                    },
                    InstallerProblem::BadEntryName},
        ArchiveCase{"TooLarge",
                    [](const KeyPair& maker, const KeyPair&) {
                        // The limit of 10 bytes is below the 26 of the installer alone, so even a
                        // correctly signed archive is refused.
                        return Signed("ClavoriumSetup.exe", maker);
                    },
                    InstallerProblem::TooLarge, true, 10},
        ArchiveCase{"NotAnArchive",
                    [](const KeyPair&, const KeyPair&) { return std::string("not a zip"); },
                    InstallerProblem::UnreadableArchive},
        ArchiveCase{"EmptyArchive", [](const KeyPair&, const KeyPair&) { return MakeZip({}); },
                    InstallerProblem::UnreadableArchive}),
    CaseName<ArchiveCase>);

// A signature binds the version offered, the entry's name and the installer's bytes: what
// was signed for one of them cannot be replayed for another.
struct Replay {
    const char* Name;
    std::function<std::string(const KeyPair& maker)> Build;
    InstallerProblem Problem;
};

// Its archives always come with the maker's key and the offered version 1635; the rows vary only
// what was signed and what is stored.
class ReplayedSignature : public TempFolderTest, public ::testing::WithParamInterface<Replay> {};

TEST_P(ReplayedSignature, IsAcceptedOnlyForWhatWasSigned)
{
    const KeyPair maker;
    const wxString archive = File("Clavorium1635.zip");
    const wxString folder = File("ClavoriumData");
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    WriteBytes(archive, GetParam().Build(maker));

    const ExtractedInstaller result =
        ExtractSignedInstaller({archive, folder, maker.PublicHex(), "1635"});

    EXPECT_EQ(result.Problem, GetParam().Problem);
    // This also runs after a refusal, so removing a result with nothing extracted has to be
    // harmless.
    RemoveExtractedInstaller(result);
}

const std::string Other = "#!/bin/sh\necho something else\n";

// Signs one set of version, name and bytes and stores a possibly different one. The signature
// entry follows the stored name, so it is found and a mismatch shows as a bad signature, not as a
// missing one.
std::string SignedFor(const KeyPair& maker, const std::string& version,
                      const std::string& signedName, const std::string& storedName,
                      const std::string& signedBytes, const std::string& storedBytes)
{
    const std::string message = update_test::MakerMessage(version, signedName, signedBytes);
    return MakeZip({{wxString::FromUTF8(storedName), storedBytes},
                    {wxString::FromUTF8(storedName + ".sig"), maker.Sign(message)}});
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, ReplayedSignature,
    ::testing::Values(Replay{"Valid",
                             [](const KeyPair& maker) {
                                 return SignedFor(maker, "1635", "ClavoriumSetup.exe",
                                                  "ClavoriumSetup.exe", Installer, Installer);
                             },
                             InstallerProblem::None},
                      Replay{"AnnouncedUnderAnotherVersion",
                             [](const KeyPair& maker) {
                                 // Signed for 1634 but offered as 1635: an older installer cannot
                                 // pass as the new version.
                                 return SignedFor(maker, "1634", "ClavoriumSetup.exe",
                                                  "ClavoriumSetup.exe", Installer, Installer);
                             },
                             InstallerProblem::BadSignature},
                      Replay{"Renamed",
                             [](const KeyPair& maker) {
                                 // Here the bytes are the signed ones and only the entry's name
                                 // differs, which is enough for a refusal.
                                 return SignedFor(maker, "1635", "ClavoriumSetup.exe",
                                                  "Clavorium.ini", Installer, Installer);
                             },
                             InstallerProblem::BadSignature},
                      Replay{"AnotherInstallerWithTheFirstsSignature",
                             [](const KeyPair& maker) {
                                 // Version and name agree, but the stored bytes are those of
                                 // another script, so their digest differs from the signed one.
                                 return SignedFor(maker, "1635", "ClavoriumSetup.exe",
                                                  "ClavoriumSetup.exe", Installer, Other);
                             },
                             InstallerProblem::BadSignature}),
    CaseName<Replay>);

TEST(InstallerMessage, IsTheMakersMessageByteForByte)
{
    // The literal is split because 'E' is a hexadecimal digit: in one piece the escape would read
    // on as \x7fE.
    const std::string installer =
        "\x7f"
        "ELF and more";
    // The name goes into the message as UTF-8 and with its folder: "É" must become the bytes C3
    // 89, as spelled out on the other side.
    EXPECT_EQ(InstallerSignedMessage("1635", wxString::FromUTF8("setup/Été.exe"), installer),
              update_test::MakerMessage("1635", "setup/\xC3\x89t\xC3\xA9.exe", installer));
    // The digest of "abc", as published.
    EXPECT_EQ(InstallerSignedMessage("1635", "a.exe", "abc"),
              "Clavorium\n1635\na.exe\n"
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\n");
}

// The recipe of the README, run with the OpenSSL command line.
TEST_F(ArchiveFolder, SignedWithTheOpenSslRecipeIsAccepted)
{
    WriteBytes(File("clavorium-install-1635.sh"), Installer);
    // The last 32 bytes of the DER form are the raw public key, which od and tr turn into 64
    // digits without a line end. The doubled backslashes reach the shell as single ones, for tr
    // and printf to interpret. The message is version, name and digest below the fixed first line,
    // each closed by a newline. Ed25519 signs the message itself, hence -rawin.
    const std::string script =
        "cd '" + Folder.utf8_string() +
        "' && openssl genpkey -algorithm ed25519 -out maker.pem"
        " && openssl pkey -in maker.pem -pubout -outform DER | tail -c 32 | od -An -tx1"
        " | tr -d ' \\n' > public.hex"
        " && version=1635 name=clavorium-install-1635.sh"
        " && printf 'Clavorium\\n%s\\n%s\\n%s\\n' \"$version\" \"$name\""
        " \"$(sha256sum < \"$name\" | cut -d ' ' -f 1)\" > message"
        " && openssl pkeyutl -sign -rawin -inkey maker.pem -in message -out \"$name.sig\"";
    ASSERT_EQ(update_test::RunTool({"sh", "-c", script}), 0);
    const std::string archive =
        MakeZip({{"clavorium-install-1635.sh", Installer},
                 {"clavorium-install-1635.sh.sig", ReadBytes(File("clavorium-install-1635.sh.sig"))}});
    // Extra characters such as a line end would make the key text too long to be accepted.
    const wxString publicKey = wxString::FromUTF8(ReadBytes(File("public.hex")));

    // This folder also holds the key, message and signature files, so the entry count of the table
    // test would not fit here.
    const ExtractedInstaller result = Extract(archive, publicKey);
    EXPECT_EQ(result.Problem, InstallerProblem::None);
    EXPECT_EQ(ReadBytes(result.Path), Installer);
    RemoveExtractedInstaller(result);
}

}  // namespace
