#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

// What earlier runs may have left in the data folder.

// ".Clavorium.ini.tmp-" and six characters of mkstemp's alphabet: the
// temporary of a save that was killed before its rename, a full copy of the
// data. Names of the older "Clavorium.ini.XXXXXX" shape are left alone: a
// person may well call a copy "Clavorium.ini.backup".
bool IsLeftoverSaveTemporary(const wxString& name);

// The mkstemp template of a temporary in folder that the next start removes
// if it is left behind: a name IsLeftoverSaveTemporary accepts.
wxString LeftoverTemporaryTemplate(const wxString& folder);

// "*.zip" or "*.exe", hidden files excepted: the archive and installer of an
// earlier update.
bool IsLeftoverDownload(const wxString& name);

// Removes the regular files directly in folder whose names select accepts.
// Links (to files or folders), folders and whatever lies below are left alone:
// no link is followed. Returns the names removed; a file that cannot be
// removed is reported through the toolkit's error log.
std::vector<wxString> RemoveRegularFilesIn(const wxString& folder,
                                           const std::function<bool(const wxString&)>& select);
