#pragma once

#include "DataFile.h"
#include "WorkingDatabase.h"

#include <optional>
#include <vector>

// The sites of a reference data file as parallel lists: entry i of each list
// belongs to the same site, in ascending name order (case-sensitive).
struct ReferenceLists {
    std::vector<wxString> RefNames;
    std::vector<wxString> RefTimeStamps;
    std::vector<wxString> RefUrls;
    std::vector<wxString> RefUserIds;
    std::vector<wxString> RefPasswords;
    std::vector<wxString> RefAdditionalData;
    std::vector<long> RefAccessCounts;
    std::vector<wxString> RefVersions;  // change histories; empty entries where unknown

    std::size_t Size() const { return RefNames.size(); }
    void Clear();
};

enum class ReferenceVerdict {
    Ok,
    Empty,    // nothing could be deciphered
    Refused,  // damaged, written under another key, or of a newer layout
};

// What a reference file offers before its password is given. Reading it
// changes nothing in the working database.
struct ReferenceFile {
    ReferenceVerdict Verdict = ReferenceVerdict::Ok;
    wxString Reason;  // never quotes content
    wxString ApplicationPassword;
    std::vector<wxString> LoginIds;  // in file order, duplicates kept
    ReferenceLists Lists;
};

ReferenceFile ParseReferenceFile(const DataFileText& text);
// The reference of a file already read and deciphered, classic or sealed.
ReferenceFile ReferenceFromParsed(ParsedDataFile parsed);

// Adds each incoming login id missing from the LoginIds table; none is removed.
// Returns the union, each id once, sorted; nothing when the union would hold
// more login ids than the data file can, the table unchanged. All or nothing:
// throws wxSQLite3Exception with the table as it was.
std::optional<std::vector<wxString>> MergeLoginIds(WorkingDatabase& db,
                                                   const std::vector<wxString>& incoming);
