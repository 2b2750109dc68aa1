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

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.Name;
}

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
    const wxString valid = "00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff";
    ASSERT_TRUE(ParsePublicKey(valid, key));
    EXPECT_EQ(key[0], 0x00);
    EXPECT_EQ(key[10], 0xAA);
    EXPECT_EQ(key[31], 0xFF);
    EXPECT_FALSE(ParsePublicKey(valid.Left(63), key));
    EXPECT_FALSE(ParsePublicKey(valid + "0", key));
    EXPECT_FALSE(ParsePublicKey("g" + valid.Mid(1), key));
    EXPECT_FALSE(ParsePublicKey("", key));
}

const std::string Installer = "#!/bin/sh\necho installing\n";

struct ArchiveCase {
    const char* Name;
    // Builds the archive from the maker's key and another one.
    std::function<std::string(const KeyPair& maker, const KeyPair& other)> Build;
    InstallerProblem Problem;
    const char* WrittenAs;  // the installer's file name when accepted
    bool WithKey = true;
    std::size_t MaxBytes = MaxArchiveBytes;
};

class SignedInstaller : public TempFolderTest, public ::testing::WithParamInterface<ArchiveCase> {};

TEST_P(SignedInstaller, IsWrittenOnlyWhenItsSignatureHolds)
{
    const KeyPair maker;
    const KeyPair other;
    const wxString archive = File("Clavorium1635.zip");
    const wxString folder = File("ClavoriumData");
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    WriteBytes(archive, GetParam().Build(maker, other));

    const ExtractedInstaller result = ExtractSignedInstaller(
        archive, folder + "/", GetParam().WithKey ? maker.PublicHex() : "", GetParam().MaxBytes);

    EXPECT_EQ(result.Problem, GetParam().Problem);
    // Nothing lands beside the data folder, whatever the entry's name.
    EXPECT_EQ(Entries(), 2u);
    wxArrayString written;
    wxDir::GetAllFiles(folder, &written);
    if (GetParam().Problem != InstallerProblem::None) {
        EXPECT_TRUE(result.Path.empty());
        EXPECT_TRUE(written.empty());
        return;
    }
    const wxString expected = wxFileName(folder, GetParam().WrittenAs).GetFullPath();
    EXPECT_EQ(result.Path, expected);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(ReadBytes(expected), Installer);
    struct stat status {};
    ASSERT_EQ(stat(expected.utf8_string().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

std::string Tampered(const KeyPair& maker)
{
    std::string changed = Installer;
    changed[12] ^= 1;
    return MakeZip(
        {{"ClavoriumSetup.exe", changed}, {"ClavoriumSetup.exe.sig", maker.Sign(Installer)}});
}

INSTANTIATE_TEST_SUITE_P(
    Archives, SignedInstaller,
    ::testing::Values(
        ArchiveCase{"Signed",
                    [](const KeyPair& maker, const KeyPair&) {
                        return SignedArchive("ClavoriumSetup.exe", Installer, maker);
                    },
                    InstallerProblem::None, "ClavoriumSetup.exe"},
        ArchiveCase{"SignedUnderAFolder",
                    [](const KeyPair& maker, const KeyPair&) {
                        return SignedArchive("setup/ClavoriumSetup.exe", Installer, maker);
                    },
                    InstallerProblem::None, "ClavoriumSetup.exe"},
        ArchiveCase{"Tampered",
                    [](const KeyPair& maker, const KeyPair&) { return Tampered(maker); },
                    InstallerProblem::BadSignature, ""},
        ArchiveCase{"SignedByAnotherKey",
                    [](const KeyPair&, const KeyPair& other) {
                        return SignedArchive("ClavoriumSetup.exe", Installer, other);
                    },
                    InstallerProblem::BadSignature, ""},
        ArchiveCase{"NoSignature",
                    [](const KeyPair&, const KeyPair&) {
                        return MakeZip({{"ClavoriumSetup.exe", Installer}});
                    },
                    InstallerProblem::MissingSignature, ""},
        ArchiveCase{"SignatureUnderAnotherName",
                    [](const KeyPair& maker, const KeyPair&) {
                        return MakeZip({{"ClavoriumSetup.exe", Installer},
                                        {"Other.exe.sig", maker.Sign(Installer)}});
                    },
                    InstallerProblem::MissingSignature, ""},
        ArchiveCase{"ShortSignature",
                    [](const KeyPair& maker, const KeyPair&) {
                        return MakeZip(
                            {{"ClavoriumSetup.exe", Installer},
                             {"ClavoriumSetup.exe.sig", maker.Sign(Installer).substr(1)}});
                    },
                    InstallerProblem::MissingSignature, ""},
        ArchiveCase{"NoPublicKey",
                    [](const KeyPair& maker, const KeyPair&) {
                        return SignedArchive("ClavoriumSetup.exe", Installer, maker);
                    },
                    InstallerProblem::NoPublicKey, "", false},
        ArchiveCase{"ClimbingEntry",
                    [](const KeyPair& maker, const KeyPair&) {
                        return SignedArchive("../x", Installer, maker);
                    },
                    InstallerProblem::BadEntryName, ""},
        ArchiveCase{"FolderFirst",
                    [](const KeyPair& maker, const KeyPair&) {
                        return MakeZip({{"setup/", ""},
                                        {"setup/ClavoriumSetup.exe", Installer},
                                        {"setup/ClavoriumSetup.exe.sig", maker.Sign(Installer)}});
                    },
                    InstallerProblem::BadEntryName, ""},
        ArchiveCase{"TooLarge",
                    [](const KeyPair& maker, const KeyPair&) {
                        return SignedArchive("ClavoriumSetup.exe", Installer, maker);
                    },
                    InstallerProblem::TooLarge, "", true, 10},
        ArchiveCase{"NotAnArchive",
                    [](const KeyPair&, const KeyPair&) { return std::string("not a zip"); },
                    InstallerProblem::UnreadableArchive, ""},
        ArchiveCase{"EmptyArchive", [](const KeyPair&, const KeyPair&) { return MakeZip({}); },
                    InstallerProblem::UnreadableArchive, ""}),
    CaseName<ArchiveCase>);

}  // namespace
