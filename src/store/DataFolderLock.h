#pragma once

#include <wx/string.h>

#include <string>

// An exclusive lock on a data folder, held while the object lives. It is an
// flock on a file inside the folder itself, so every path that leads to the
// folder (a link, a bind mount) meets the same lock, and the kernel drops it
// when the process ends, a crash included.
class DataFolderLock {
public:
    enum class State { Held, HeldElsewhere, Failed };

    // Tries once, without waiting.
    explicit DataFolderLock(const wxString& folder);
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

    State Status() const { return Outcome; }
    bool Held() const { return Outcome == State::Held; }
    // Why the lock could not be taken when Failed; names no content.
    const std::string& Problem() const { return Reason; }

    static const char* const FileName;

private:
    int Descriptor = -1;
    State Outcome = State::Failed;
    std::string Reason;
};

// The folder whose lock guards the data file at dataFilePath: the folder of
// the file its links lead to, so the program and clavorium-cli meet the same
// lock whichever path to the file each was given.
wxString LockFolderFor(const wxString& dataFilePath);
