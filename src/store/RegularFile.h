#pragma once

#include <wx/string.h>

#include <string>

// The bytes of a file, or why they could not be read.
struct FileBytes {
    std::string Bytes;
    std::string Problem;  // empty when the file was read; names no content
    bool Ok() const { return Problem.empty(); }
};

// Reads a whole regular file. A FIFO, a device or a folder is refused at once:
// opening one of those could block forever or read without end.
FileBytes ReadRegularFile(const wxString& path);
