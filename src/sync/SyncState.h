#pragma once

#include "ReferenceLoader.h"

#include <wx/string.h>

#include <vector>

// What one synchronisation with a reference folder holds from its start to
// its end: the local sites' stamps it compares, the reference it read, and the
// names its report lists.
struct SyncState {
    std::vector<wxString> SiteTimeStamps;  // parallel to the local site names
    ReferenceLists Reference;              // let go as the synchronisation ends
    wxString ReferenceFilePath;
    std::vector<wxString> AddedSites;
    std::vector<wxString> ModifiedSites;
    std::vector<wxString> LocalOnlySites;
    std::vector<wxString> DeletedSites;  // what the report removed
    // Whether the letters button was shown before the synchronisation's layout hid it.
    bool LettersShownBefore = false;
};
