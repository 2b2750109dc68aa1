#pragma once

// Takes the installer out of a downloaded archive, but only when it carries the maker's
// signature. No widgets.

#include "VersionCheck.h"

#include <wx/string.h>

#include <array>
#include <cstddef>

enum class InstallerProblem {
    None,
    UnreadableArchive,
    BadEntryName,
    TooLarge,
    MissingSignature,
    NoPublicKey,
    BadSignature,
    WriteFailed,
};

using PublicKey = std::array<unsigned char, 32>;

// False unless hex is exactly 64 hexadecimal characters.
bool ParsePublicKey(const wxString& hex, PublicKey& key);

// The file name an archive entry may take in the download folder: the base name of the
// entry, folders dropped. Empty when the entry is refused: a folder, a name that is empty,
// "." or "..", or one that climbs out with "..".
wxString InstallerFileName(const wxString& entryName);

struct ExtractedInstaller {
    InstallerProblem Problem = InstallerProblem::UnreadableArchive;
    wxString Path;  // set when Problem is None
};

// The archive's first entry is the installer; the second, named after it with ".sig", holds
// the 64-byte Ed25519 signature of the installer's bytes. When the signature verifies under
// publicKeyHex, the installer is written into folder, executable by its owner only (0700).
// Nothing is written otherwise.
ExtractedInstaller ExtractSignedInstaller(const wxString& archivePath, const wxString& folder,
                                          const wxString& publicKeyHex,
                                          std::size_t maxBytes = MaxArchiveBytes);
