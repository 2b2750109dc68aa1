#pragma once

#include "SecretBytes.h"

#include <wx/string.h>

#include <cstddef>
#include <limits>
#include <string>

// The bytes of a file, or why they could not be read.
struct FileBytes {
    enum class Failure { None, Missing, NotRegular, TooLarge, System };
    PlainBytes Bytes;     // a classic data file is as good as clear
    std::string Problem;  // empty when the file was read; names no content
    Failure Kind = Failure::None;
    bool Ok() const { return Problem.empty(); }
};

// How a file is opened, beyond what every read does.
struct FileOpening {
    // false: a link is refused as not a regular file, never followed.
    bool FollowLink = true;
    // true: a file of another user is refused as not a regular file.
    bool OwnFileOnly = false;
    // true: a file of this user's loses group and others' access (and the run
    // bits), through the descriptor it is read from; quietly nothing where
    // the file system refuses.
    bool Tighten = false;
};

// Reads a whole regular file of at most maxSize bytes. A FIFO, a device or a
// folder is refused at once: opening one of those could block forever or read
// without end. So is a larger file, before anything is read.
FileBytes ReadRegularFile(const wxString& path,
                          std::size_t maxSize = std::numeric_limits<std::size_t>::max(),
                          const FileOpening& how = {});
