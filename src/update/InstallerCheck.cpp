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

// Reads the entry the stream stands on; false on a read error (a bad checksum included) or
// when it holds more than maxBytes.
bool ReadEntry(wxZipInputStream& zip, std::size_t maxBytes, std::string& bytes, bool& tooLarge)
{
    bytes.clear();
    tooLarge = false;
    char buffer[64 * 1024];
    while (true) {
        zip.Read(buffer, sizeof buffer);
        const std::size_t got = zip.LastRead();
        if (bytes.size() + got > maxBytes) {
            tooLarge = true;
            return false;
        }
        bytes.append(buffer, got);
        if (got == 0 || !zip.IsOk()) {
            break;
        }
    }
    return zip.GetLastError() == wxSTREAM_EOF;
}

bool WriteExecutable(const wxString& path, const std::string& bytes)
{
    const std::string target = path.utf8_string();
    // Whatever has the name goes first; a link planted there is not followed.
    if (unlink(target.c_str()) != 0 && errno != ENOENT) {
        return false;
    }
    const int descriptor =
        open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRWXU);
    if (descriptor < 0) {
        return false;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    const bool ok = written == bytes.size() && fchmod(descriptor, S_IRWXU) == 0;
    if (close(descriptor) != 0 || !ok) {
        unlink(target.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool ParsePublicKey(const wxString& hex, PublicKey& key)
{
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
    name.Replace("\\", "/");
    if (name.empty() || name.EndsWith("/")) {
        return wxString();
    }
    wxString baseName;
    for (const wxString& part : wxSplit(name, '/', '\0')) {
        if (part == "..") {
            return wxString();
        }
        baseName = part;
    }
    if (baseName.empty() || baseName == ".") {
        return wxString();
    }
    for (const wxUniChar c : baseName) {
        if (c < 0x20 || c == 0x7f) {
            return wxString();
        }
    }
    return baseName;
}

ExtractedInstaller ExtractSignedInstaller(const wxString& archivePath, const wxString& folder,
                                          const wxString& publicKeyHex, std::size_t maxBytes)
{
    // A broken archive is reported once, by the caller, not by the stream's own log.
    const wxLogNull quiet;
    ExtractedInstaller result;
    wxFFileInputStream file(archivePath);
    if (!file.IsOk()) {
        return result;
    }
    wxZipInputStream zip(file);

    const std::unique_ptr<wxZipEntry> first(zip.GetNextEntry());
    if (!first) {
        return result;
    }
    const wxString fileName =
        first->IsDir() ? wxString() : InstallerFileName(first->GetInternalName());
    if (fileName.empty()) {
        result.Problem = InstallerProblem::BadEntryName;
        return result;
    }
    if (first->GetSize() > static_cast<wxFileOffset>(maxBytes)) {
        result.Problem = InstallerProblem::TooLarge;
        return result;
    }
    std::string installer;
    bool tooLarge = false;
    if (!ReadEntry(zip, maxBytes, installer, tooLarge)) {
        result.Problem =
            tooLarge ? InstallerProblem::TooLarge : InstallerProblem::UnreadableArchive;
        return result;
    }

    const std::unique_ptr<wxZipEntry> second(zip.GetNextEntry());
    std::string signature;
    if (!second || second->GetInternalName() != first->GetInternalName() + ".sig" ||
        !ReadEntry(zip, crypto_sign_BYTES + 1, signature, tooLarge) ||
        signature.size() != crypto_sign_BYTES) {
        result.Problem = InstallerProblem::MissingSignature;
        return result;
    }

    PublicKey key{};
    if (!ParsePublicKey(publicKeyHex, key)) {
        result.Problem = InstallerProblem::NoPublicKey;
        return result;
    }
    if (sodium_init() < 0 ||
        crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                    reinterpret_cast<const unsigned char*>(installer.data()),
                                    installer.size(), key.data()) != 0) {
        result.Problem = InstallerProblem::BadSignature;
        return result;
    }

    const wxString path = wxFileName(folder, fileName).GetFullPath();
    if (!WriteExecutable(path, installer)) {
        result.Problem = InstallerProblem::WriteFailed;
        return result;
    }
    result.Problem = InstallerProblem::None;
    result.Path = path;
    return result;
}
