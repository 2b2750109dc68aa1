#pragma once

#include "RegularFile.h"

#include <wx/string.h>

#include <vector>

// The copies of the data file that sync tools leave beside it when two
// computers saved while apart, and the program's own, written when a changed
// file could not be merged at the red box:
//   Syncthing              Clavorium.sync-conflict-20261201-090000-ABCDEF1.ini
//   Nextcloud, ownCloud    Clavorium (conflicted copy 2026-12-01 090000).ini
//                          Clavorium_conflict-20261201-090000.ini
//   Dropbox                Clavorium (Anne's conflicted copy 2026-12-01).ini
//   Seafile                Clavorium (SFConflict anne@example.org 2026-12-01-09-00-00).ini
//   this program           Clavorium.conflict-<host>-20261201-090000.ini
bool IsConflictCopyName(const wxString& fileName);

// The conflict copies in the data file's folder, by name.
std::vector<wxString> FindConflictCopies(const wxString& dataFilePath);

// How a copy of the data file at path is read. Anybody who may write in a
// synced folder can put a file there named like a conflict copy: such a copy
// is read only as a regular file of this user's, never through a link. Every
// copy read loses group and others' access through the descriptor it is read
// from, never by its path.
FileOpening OpeningOf(const wxString& path);
