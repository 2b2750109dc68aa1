/*
 * Checks a downloaded archive entirely in memory and writes its installer to disk only after the
 * signature has verified. ExtractSignedInstaller drives the steps: parse the key, read the first
 * entry, read the signature entry behind it, rebuild the signed message and verify it, then create
 * a private folder and write the file. The zip is read as a stream, so the entries must be taken
 * in that order. A step that fails returns at once with the Problem that names it, and the caller
 * later hands a successful result to RemoveExtractedInstaller.
 */
#include "InstallerCheck.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Gives 0 to 15 for a digit in either case and -1 for other characters, which callers must test
// before combining digits.
int HexValue(wxUniChar c)
{
    if (c >= '0' && c <= '9') {
        return static_cast<int>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<int>(c - 'a') + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<int>(c - 'A') + 10;
    }
    return -1;
}

enum class ReadResult { Ok, Failed, TooLarge, Stopped };

// Reads the entry the stream stands on, which must hold exactly declared bytes. A deflated
// entry may inflate to far more than its directory says: reading stops one buffer past it.
ReadResult ReadEntry(wxZipInputStream& zip, wxFileOffset declared, std::string& bytes,
                     const std::atomic<bool>* stop)
{
    bytes.clear();
    // A negative size means the archive states none, which leaves no limit to hold the reading to.
    if (declared < 0) {
        return ReadResult::Failed;
    }
    const auto expected = static_cast<std::size_t>(declared);
    bytes.reserve(expected);
    std::vector<char> buffer(64 * 1024);
    while (true) {
        // Asked before each read, so a stop request waits for one buffer of at most 64 KiB, not
        // for the whole entry.
        if (stop != nullptr && *stop) {
            return ReadResult::Stopped;
        }
        zip.Read(buffer.data(), buffer.size());
        const std::size_t got = zip.LastRead();
        // Tested before appending, so bytes cannot outgrow the declared size. With 100000 declared
        // and full reads, 65536 and then 34464 bytes fit exactly, and a third read of 0 ends the
        // loop; one byte more would fail here.
        if (bytes.size() + got > expected) {
            return ReadResult::Failed;
        }
        bytes.append(buffer.data(), got);
        if (got == 0 || !zip.IsOk()) {
            break;
        }
    }
    // Both tests are needed: the stream's end state tells a clean end from a read error, and the
    // size catches an entry that ends early.
    return zip.GetLastError() == wxSTREAM_EOF && bytes.size() == expected ? ReadResult::Ok
                                                                          : ReadResult::Failed;
}

bool WriteExecutable(const std::string& target, const std::string& bytes)
{
    // The folder is new and private: anything already there is a fault, not followed.
    const int descriptor =
        open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRWXU);
    if (descriptor < 0) {
        return false;
    }
    std::size_t written = 0;
    // write() may take fewer bytes than offered, so the loop goes on from where it stopped. An
    // error or a zero ends it, and the count below then shows the file is incomplete.
    while (written < bytes.size()) {
        const ssize_t n = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // The mode given to open() is reduced by the process's umask; fchmod sets the owner's read,
    // write and execute bits regardless.
    const bool ok = written == bytes.size() && fchmod(descriptor, S_IRWXU) == 0;
    // close() can be the first call to report a failed write, so its result counts too. A file
    // that is not complete is removed.
    if (close(descriptor) != 0 || !ok) {
        unlink(target.c_str());
        return false;
    }
    return true;
}

std::string Sha256Hex(const std::string& bytes)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // Two characters for each of the 32 digest bytes and one for the closing zero: 65.
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

}  // namespace

bool ParsePublicKey(const wxString& hex, PublicKey& key)
{
    // The length test also keeps the indexes 2 * i and 2 * i + 1 below within the text. The pair
    // "1f" becomes 1 * 16 + 15 = 31. On a false return key may already be partly filled.
    if (hex.length() != key.size() * 2) {
        return false;
    }
    for (std::size_t i = 0; i < key.size(); ++i) {
        const int high = HexValue(hex[2 * i]);
        const int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        key[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return true;
}

wxString InstallerFileName(const wxString& entryName)
{
    wxString name = entryName;
    // Both kinds of separator are treated alike, so "..\setup" is refused just as "../setup" is.
    name.Replace("\\", "/");
    if (name.empty() || name.EndsWith("/")) {
        return wxString();
    }
    wxString baseName;
    // The null character turns off wxSplit's escaping. The last part wins: "win/setup" gives
    // "setup", while "win/../setup" is refused at its middle part.
    for (const wxString& part : wxSplit(name, '/', '\0')) {
        if (part == "..") {
            return wxString();
        }
        baseName = part;
    }
    if (baseName.empty() || baseName == ".") {
        return wxString();
    }
    // The whole name is tested, not just its last part, because all of it goes into the signed
    // message, where a line feed separates the fields.
    for (const wxUniChar c : name) {
        if (c < 0x20 || c == 0x7f) {
            return wxString();
        }
    }
    return baseName;
}

std::string InstallerSignedMessage(const wxString& announcedVersion, const wxString& entryName,
                                   const std::string& installer)
{
    // sodium_init() gives 1 when the library was already set up, so only a negative value is a
    // failure. The empty text returned then must be treated as no message at all.
    if (sodium_init() < 0) {
        return std::string();
    }
    return "Clavorium\n" + announcedVersion.utf8_string() + "\n" + entryName.utf8_string() + "\n" +
           Sha256Hex(installer) + "\n";
}

ExtractedInstaller ExtractSignedInstaller(const SignedArchive& archive,
                                          const std::atomic<bool>* stop)
{
    // A broken archive is reported once, by the caller, not by the stream's own log.
    const wxLogNull quiet;
    // Problem starts as UnreadableArchive, so the plain returns below report exactly that.
    ExtractedInstaller result;
    PublicKey key{};
    if (!ParsePublicKey(archive.PublicKeyHex, key)) {
        result.Problem = InstallerProblem::NoPublicKey;
        return result;
    }
    wxFFileInputStream file(archive.ArchivePath);
    if (!file.IsOk()) {
        return result;
    }
    wxZipInputStream zip(file);

    const std::unique_ptr<wxZipEntry> first(zip.GetNextEntry());
    if (!first) {
        return result;
    }
    const wxString entryName = first->GetInternalName();
    if (first->IsDir() || InstallerFileName(entryName).empty()) {
        result.Problem = InstallerProblem::BadEntryName;
        return result;
    }
    // Refused by its declared size, before ReadEntry reserves memory for it. A negative size
    // passes here and fails in ReadEntry.
    if (first->GetSize() > static_cast<wxFileOffset>(archive.MaxBytes)) {
        result.Problem = InstallerProblem::TooLarge;
        return result;
    }
    std::string installer;
    switch (ReadEntry(zip, first->GetSize(), installer, stop)) {
        case ReadResult::Ok:
            break;
        case ReadResult::Stopped:
            result.Problem = InstallerProblem::Stopped;
            return result;
        default:
            return result;
    }

    const std::unique_ptr<wxZipEntry> second(zip.GetNextEntry());
    std::string signature;
    // The full entry name counts, folders included: "win/setup" needs "win/setup.sig". The size
    // must be exactly 64 because the verifying call takes no signature length and reads that many
    // bytes.
    if (!second || second->GetInternalName() != entryName + ".sig" ||
        second->GetSize() != crypto_sign_BYTES ||
        ReadEntry(zip, second->GetSize(), signature, stop) != ReadResult::Ok) {
        result.Problem = InstallerProblem::MissingSignature;
        return result;
    }

    const std::string message =
        InstallerSignedMessage(archive.AnnouncedVersion, entryName, installer);
    // The empty message is tested first: it means libsodium could not start. The verifying call
    // returns 0 only for a signature that matches.
    if (message.empty() ||
        crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                    reinterpret_cast<const unsigned char*>(message.data()),
                                    message.size(), key.data()) != 0) {
        result.Problem = InstallerProblem::BadSignature;
        return result;
    }

    // A fresh folder only the user may enter: no name from the archive reaches the data
    // folder, and nothing planted beforehand can stand where the installer goes.
    std::string folder =
        wxFileName(archive.DataFolder, ".Clavorium-update-XXXXXX").GetFullPath().utf8_string();
    // mkdtemp replaces the six X in place, so folder holds the real name afterwards, and it
    // creates the folder with access for its owner only.
    if (mkdtemp(folder.data()) == nullptr) {
        result.Problem = InstallerProblem::WriteFailed;
        return result;
    }
    const std::string path = folder + "/" + InstallerFixedName;
    if (!WriteExecutable(path, installer)) {
        // WriteExecutable leaves no partial file behind, so the folder is empty and rmdir can
        // remove it.
        rmdir(folder.c_str());
        result.Problem = InstallerProblem::WriteFailed;
        return result;
    }
    result.Problem = InstallerProblem::None;
    result.Folder = wxString::FromUTF8(folder);
    result.Path = wxString::FromUTF8(path);
    return result;
}

void RemoveExtractedInstaller(const ExtractedInstaller& installer)
{
    // The file goes first, since rmdir removes only an empty folder. The result of a failed
    // extraction has empty paths, and nothing is removed for it.
    if (!installer.Path.empty()) {
        unlink(installer.Path.utf8_string().c_str());
    }
    if (!installer.Folder.empty()) {
        rmdir(installer.Folder.utf8_string().c_str());
    }
}
