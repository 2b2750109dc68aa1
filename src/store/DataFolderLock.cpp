#include "DataFolderLock.h"

#include <wx/filename.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <climits>
#include <cstdlib>
#include <unistd.h>

const char* const DataFolderLock::FileName = "Clavorium.lock";

DataFolderLock::DataFolderLock(const wxString& folder, const char* holder)
{
    const wxString path = wxFileName(folder, FileName).GetFullPath();
    // No link is followed: the lock must be the folder's own file. The
    // descriptor is not inherited by programs started later (the installer).
    Descriptor = open(path.fn_str(),
                      O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (Descriptor < 0) {
        const int error = errno;
        if (error == EROFS) {
            Outcome = State::ReadOnly;
            return;
        }
        Reason = std::string("cannot open the lock file: ") + std::strerror(error);
        return;
    }
    struct stat info {};
    if (fstat(Descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        Reason = "the lock file is not a regular file";
        close(Descriptor);
        Descriptor = -1;
        return;
    }
    int result = 0;
    do {
        result = flock(Descriptor, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        Outcome = State::Held;
        // Only a second start's message reads it: failing to write it changes
        // nothing else. Written only when it changes: a sync tool that saw the
        // file change at every start on two computers would keep conflict copies of it.
        const std::string name = std::string(holder) + "\n";
        std::string current(name.size() + 1, '\0');
        const auto n = pread(Descriptor, current.data(), current.size(), 0);
        if (n != static_cast<ssize_t>(name.size()) || current.compare(0, name.size(), name) != 0) {
            if (ftruncate(Descriptor, 0) == 0) {
                (void)!pwrite(Descriptor, name.data(), name.size(), 0);
            }
        }
        return;
    }
    if (errno == EWOULDBLOCK) {
        Outcome = State::HeldElsewhere;
        char name[32] = {};
        const auto n = pread(Descriptor, name, sizeof name - 1, 0);
        if (n > 0) {
            HolderName.assign(name, static_cast<std::size_t>(n));
            HolderName.erase(HolderName.find_last_not_of("\n") + 1);
        }
    } else {
        Reason = std::string("cannot lock the data folder: ") + std::strerror(errno);
    }
    close(Descriptor);
    Descriptor = -1;
}

DataFolderLock::~DataFolderLock()
{
    if (Descriptor >= 0) {
        close(Descriptor);  // releases the lock; the file stays for the next run
    }
}

wxString LockFolderFor(const wxString& dataFilePath)
{
    const wxFileName given(dataFilePath);
    const wxString folder = given.GetPath().empty() ? wxString(".") : given.GetPath();
    char resolved[PATH_MAX];
    if (realpath(dataFilePath.fn_str(), resolved) != nullptr) {
        return wxFileName(wxString(resolved, *wxConvFileName)).GetPath();
    }
    // No file yet (a first start): the folder it will be written in.
    if (realpath(folder.fn_str(), resolved) != nullptr) {
        return wxString(resolved, *wxConvFileName);
    }
    return folder;
}
