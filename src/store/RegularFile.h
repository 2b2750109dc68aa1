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

// Reads a whole regular file of at most maxSize bytes. A FIFO, a device or a
// folder is refused at once: opening one of those could block forever or read
// without end. So is a larger file, before anything is read.
FileBytes ReadRegularFile(const wxString& path,
                          std::size_t maxSize = std::numeric_limits<std::size_t>::max());
