#include "ConflictCopies.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/regex.h>

#include <algorithm>

bool IsConflictCopyName(const wxString& fileName)
{
    // Compiled once, on the first call. The patterns are anchored at both ends and case-sensitive,
    // so the data file's own plain name does not match.
    static const wxRegEx patterns[] = {
        wxRegEx("^Clavorium\\.sync-conflict-[0-9]{8}-[0-9]{6}-[A-Z0-9]+\\.ini$", wxRE_EXTENDED),
        wxRegEx("^Clavorium \\(conflicted copy [^()]*\\)\\.ini$", wxRE_EXTENDED),
        wxRegEx("^Clavorium_conflict-[0-9-]+\\.ini$", wxRE_EXTENDED),
        wxRegEx("^Clavorium \\([^()]*'s conflicted copy[^()]*\\)( \\([0-9]+\\))?\\.ini$",
                wxRE_EXTENDED),
        wxRegEx("^Clavorium \\(SFConflict [^()]*\\)\\.ini$", wxRE_EXTENDED),
        wxRegEx("^Clavorium\\.conflict-[A-Za-z0-9_]*-[0-9]{8}-[0-9]{6}(-[0-9]+)?\\.ini$",
                wxRE_EXTENDED),
    };
    return std::any_of(std::begin(patterns), std::end(patterns),
                       [&](const wxRegEx& pattern) { return pattern.Matches(fileName); });
}

std::vector<wxString> FindConflictCopies(const wxString& dataFilePath)
{
    std::vector<wxString> copies;
    const wxString folder = wxFileName(dataFilePath).GetPath();
    wxDir dir(folder);
    // A folder that cannot be opened gives the same empty list as one without copies.
    if (!dir.IsOpened()) {
        return copies;
    }
    wxString name;
    for (bool more = dir.GetFirst(&name, "*.ini", wxDIR_FILES | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name)) {
        if (IsConflictCopyName(name)) {
            copies.push_back(wxFileName(folder, name).GetFullPath());
        }
    }
    // A directory is read in no particular order; sorting makes the result repeatable.
    std::sort(copies.begin(), copies.end());
    return copies;
}

FileOpening OpeningOf(const wxString& path)
{
    FileOpening how;
    how.Tighten = true;
    if (IsConflictCopyName(wxFileName(path).GetFullName())) {
        how.FollowLink = false;
        how.OwnFileOnly = true;
    }
    return how;
}
