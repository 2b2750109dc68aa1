#pragma once

#include <wx/string.h>

#include <string>
#include <sys/types.h>

// An exclusive lock on a data folder, held while the object lives: an flock
// on a file of this user's lock folder (LockFolder) named after the data
// folder's real path, so every path that leads to the folder (a link, a bind
// mount) meets the same lock, and the kernel drops it when the process ends,
// a crash included. Nothing of it lies in the data folder, where a sync tool
// or git would carry it to other computers or replace it; the file is removed
// again when the lock is let go.
class DataFolderLock {
public:
    // ReadOnly: the folder is on a medium nothing can be written to, so no
    // lock is needed and none is taken.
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

    // The lock file of the folder at path, by its real path; empty when the
    // folder cannot be found.
    static wxString LockFileFor(const wxString& folder);

    // The name earlier releases locked inside the data folder itself. Such a
    // file is no lock any more: a regular one is removed once the lock is held.
    static const char* const LegacyFileName;

private:
    bool TakeIn(int folder, const std::string& name, const char* holder);

    int Descriptor = -1;
    int FolderDescriptor = -1;
    std::string Name;  // of the lock file in its folder
    pid_t Owner = 0;   // a child forked meanwhile must not remove the file
    State Outcome = State::Failed;
    std::string Reason;
    std::string HolderName;
};

// The folder whose lock guards the data file at dataFilePath: the folder of
// the file its links lead to, so the program and clavorium-cli meet the same
// lock whichever path to the file each was given.
wxString LockFolderFor(const wxString& dataFilePath);

// Where this user's locks live: "clavorium" in the runtime folder
// (XDG_RUNTIME_DIR, else the login's /run/user/<uid> when it is this user's),
// else in the cache folder (XDG_CACHE_HOME, else ~/.cache). Relative values
// are not valid there and are passed over.
wxString LockFolder();

// The choice LockFolder makes, from its inputs: runtime is the runtime folder
// found (may be empty), cacheHome XDG_CACHE_HOME, home the home folder.
wxString ChooseLockFolder(const wxString& runtime, const wxString& cacheHome, const wxString& home);
