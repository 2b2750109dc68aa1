#pragma once

#include "MountTable.h"

#include <wx/string.h>

#include <optional>
#include <utility>
#include <vector>

// The files a portable copy takes from the running installation.
struct MobileSources {
    wxString Program;    // the running executable
    wxString DataFile;   // the data file as last saved
    wxString Catalogue;  // the French catalogue, fr_FR.mo
    // Help books as (file, path below the copy's top), e.g. "en/en_US.htb";
    // those the installation lacks are left out.
    std::vector<std::pair<wxString, wxString>> HelpBooks;
};

// Where a copy for the chosen folder goes: the mount point of the removable
// medium that holds it, since the copied program looks for its data at the
// top of its medium. None when the folder lies on no removable medium.
std::optional<wxString> MobileTargetFor(const wxString& chosenFolder, const MountTable& mounts);

struct MobileCopyResult {
    bool Done = false;
    wxString FailedFile;          // the file that could not be copied
    wxString Reason;              // the system's reason
    bool ProgramRunnable = true;  // false when the medium keeps no run bit
};

// Copies the program, the data file and the catalogue below target as
// "clavorium", "ClavoriumData/Clavorium.ini" and "fr/fr_FR.mo", and the help
// books beside the catalogue, where the copy's Help looks for them. Each file is
// written under a temporary name the copy's start-up removes, flushed and renamed:
// a full or pulled medium holds the old file or the new one. The first failure
// takes back what this call added. The program gets its run bit; the data file stays private.
MobileCopyResult CopyMobileVersion(const MobileSources& sources, const wxString& target);

// The message shown once a copy was attempted at target.
wxString MobileCopyMessage(const MobileCopyResult& result, const wxString& target);

// The message when the chosen folder lies on no removable medium.
wxString NotRemovableMessage();
