#pragma once

#include <wx/string.h>

// What the program calls itself and which release it is.
namespace ProgramIdentity {
inline const wxString ProductName = "Clavorium";
inline const wxString VersionText = "1.634 2026-03-14 21:30";

// The release as the update check names it ("1.634"), and its key ("1634").
inline wxString CurrentVersion()
{
    return VersionText.Left(5);
}
inline wxString CurrentVersionKey()
{
    wxString key = CurrentVersion();
    key.Replace(".", "");
    return key;
}
}  // namespace ProgramIdentity
