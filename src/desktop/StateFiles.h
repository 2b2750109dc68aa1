#pragma once

#include <string>

// This user's state folder for the program, $XDG_STATE_HOME/clavorium, else
// ~/.local/state/clavorium; empty when neither names an absolute folder.
std::string StateFolder();

// Writes text to path beside it, then renames it into place: readable by its
// owner only from the start, and never written through a link put at path.
// Makes the folders on the way; false when it could not write.
bool WriteStateFile(const std::string& path, const std::string& text);
