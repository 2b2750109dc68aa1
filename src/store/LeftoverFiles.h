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

// ".Clavorium-update-" and six characters of mkdtemp's alphabet: the private
// folder an update downloads and unpacks into. Nothing else in the data folder
// is the program's to remove: a person's own "notes.zip" stays.
bool IsLeftoverUpdateFolder(const wxString& name);

// Makes a fresh update folder in folder, only its owner may enter; returns its
// path, or an empty text when it cannot be made.
wxString MakeUpdateFolder(const wxString& folder);

// Removes an update folder with all it holds. No link is followed.
void RemoveUpdateFolder(const wxString& path);

// Removes what a killed run left directly in folder: save temporaries and
// update folders (real folders of this user only). Links, the user's files and
// other folders are left alone. Returns the names removed.
std::vector<wxString> RemoveLeftovers(const wxString& folder);

// Removes the regular files directly in folder whose names select accepts.
// Links (to files or folders), folders and whatever lies below are left alone:
// no link is followed. Returns the names removed; a file that cannot be
// removed is reported through the toolkit's error log.
std::vector<wxString> RemoveRegularFilesIn(const wxString& folder,
                                           const std::function<bool(const wxString&)>& select);
