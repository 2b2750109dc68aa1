#pragma once

// Takes the installer out of a downloaded archive, but only when the maker signed it for the
// version offered and under the entry's name. No widgets.

#include "VersionCheck.h"

#include <wx/string.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <string>

enum class InstallerProblem {
    None,
    UnreadableArchive,
    BadEntryName,
    TooLarge,
    MissingSignature,
    NoPublicKey,
    BadSignature,
    WriteFailed,
    Stopped,
};

using PublicKey = std::array<unsigned char, 32>;

// False unless hex is exactly 64 hexadecimal characters.
bool ParsePublicKey(const wxString& hex, PublicKey& key);

// The entry's base name, folders dropped. Empty when the entry is refused: a folder, a name
// that is empty, "." or "..", one that climbs out with "..", or one with control characters.
wxString InstallerFileName(const wxString& entryName);

// The bytes the maker signs: the product, the announced version, the installer's entry name
// and the lower-case hexadecimal SHA-256 of its bytes, each ended by a line feed, in UTF-8.
// A signature over them cannot be replayed under another version or another name.
std::string InstallerSignedMessage(const wxString& announcedVersion, const wxString& entryName,
                                   const std::string& installer);

// The name the installer always takes, whatever the archive calls it.
inline const char* const InstallerFixedName = "installer";

struct ExtractedInstaller {
    InstallerProblem Problem = InstallerProblem::UnreadableArchive;
    wxString Folder;  // the private folder made for it; set when Problem is None
    wxString Path;    // the installer in Folder; set when Problem is None
};

struct SignedArchive {
    wxString ArchivePath;
    wxString DataFolder;  // the private folder is made in it
    wxString PublicKeyHex;
    wxString AnnouncedVersion;  // as the server announced it: "1635"
    std::size_t MaxBytes = MaxArchiveBytes;
};

// The archive's first entry is the installer; the second, named after it with ".sig", holds
// the 64-byte Ed25519 signature of InstallerSignedMessage. Entries are inflated no further
// than the sizes the archive's directory declares. When the signature verifies, the
// installer is written as InstallerFixedName, executable by its owner only, into a new
// folder only its owner may enter, made under the data folder. Nothing is written otherwise.
// stop, when set, ends the work early with Problem Stopped.
ExtractedInstaller ExtractSignedInstaller(const SignedArchive& archive,
                                          const std::atomic<bool>* stop = nullptr);

// Removes the installer and its private folder.
void RemoveExtractedInstaller(const ExtractedInstaller& installer);
