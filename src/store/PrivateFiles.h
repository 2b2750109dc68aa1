#pragma once

#include <wx/string.h>

#include <string>
#include <string_view>

// Files and folders that hold secrets: their owner's alone.

// Makes folder, and its missing parents as usual, with the folder itself open
// to its owner only. A folder that exists already is tightened as
// TightenOwnFolder does. Returns whether the folder exists afterwards.
bool MakePrivateFolder(const wxString& folder);

// Takes group and others' access away from folder when this user owns it.
// A file system without permissions (a FAT stick) refuses or ignores it, and
// the folder stays as it is: that is no reason to stop.
void TightenOwnFolder(const wxString& folder);

// Takes group and others' access away from a regular file this user owns (a
// data file copied in with the usual permissions), and the execute bit with
// them; quietly does nothing where the file system refuses.
void TightenOwnFile(const wxString& path);

// Writes bytes to path, created readable and writable by its owner only,
// either whole or not at all: a temporary beside it, synced, then renamed over
// it. Returns an empty text, or why it could not, naming no content.
std::string WritePrivateFile(const wxString& path, std::string_view bytes);

// As WritePrivateFile, for a file meant to be shared (one to commit): created
// with the permissions the user's umask gives new files.
std::string WriteSharedFile(const wxString& path, std::string_view bytes);
