#pragma once

#include <wx/string.h>

#include <string>

// An exclusive lock on a data folder, held while the object lives. It is an
// flock on a file inside the folder itself, so every path that leads to the
// folder (a link, a bind mount) meets the same lock, and the kernel drops it
// when the process ends, a crash included.
class DataFolderLock {
public:
    // ReadOnly: the folder is on a medium nothing can be written to, so no
    // lock is needed and none can be taken.
    enum class State { Held, HeldElsewhere, ReadOnly, Failed };

    // Tries once, without waiting. holder is a word saying who holds the
    // lock, written in the lock file for a second start to read.
    explicit DataFolderLock(const wxString& folder, const char* holder = "clavorium");
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

    State Status() const { return Outcome; }
    bool Held() const { return Outcome == State::Held; }
    // Why the lock could not be taken when Failed; names no content.
    const std::string& Problem() const { return Reason; }
    // Who holds the lock when HeldElsewhere, as it wrote itself; may be empty.
    const std::string& Holder() const { return HolderName; }

    static const char* const FileName;

private:
    int Descriptor = -1;
    State Outcome = State::Failed;
    std::string Reason;
    std::string HolderName;
};

// The folder whose lock guards the data file at dataFilePath: the folder of
// the file its links lead to, so the program and clavorium-cli meet the same
// lock whichever path to the file each was given.
wxString LockFolderFor(const wxString& dataFilePath);
