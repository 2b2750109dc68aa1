#include "DataFolderLock.h"

#include <wx/filename.h>
#include <wx/utils.h>

#include <sodium.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

const char* const DataFolderLock::LegacyFileName = "Clavorium.lock";

namespace {

std::string SystemProblem(const char* what, int error)
{
    return std::string(what) + ": " + std::strerror(error);
}

wxString Absolute(const char* value)
{
    const wxString text = value != nullptr ? wxString(value, *wxConvFileName) : wxString();
    return text.StartsWith("/") ? text : wxString();
}

wxString WithoutTrailingSlashes(wxString path)
{
    while (path.length() > 1 && path.EndsWith("/")) {
        path.RemoveLast();
    }
    return path;
}

// /run/user/<uid> as the login manager makes it, when it is this user's alone:
// a command run without XDG_RUNTIME_DIR (cron, a bare ssh) meets the window's lock there.
wxString LoginRuntimeFolder()
{
    const std::string path = "/run/user/" + std::to_string(geteuid());
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
        (info.st_mode & 077) == 0) {
        return wxString(path);
    }
    return wxString();
}

std::string RealPath(const wxString& folder, int& error)
{
    char resolved[PATH_MAX];
    if (realpath(folder.fn_str(), resolved) == nullptr) {
        error = errno;
        return std::string();
    }
    return resolved;
}

// The lock file's name: a digest of the folder's real path, which may be long
// and hold any byte.
std::string LockNameOf(const std::string& realPath)
{
    unsigned char digest[16];
    crypto_generichash(digest, sizeof digest,
                       reinterpret_cast<const unsigned char*>(realPath.data()), realPath.size(),
                       nullptr, 0);
    static const char hex[] = "0123456789abcdef";
    std::string name;
    for (const unsigned char byte : digest) {
        name += hex[byte >> 4];
        name += hex[byte & 15];
    }
    return name + ".lock";
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The lock folder, made when missing, opened without following a link: this
// user's own, nobody else's to enter.
int OpenLockFolder(std::string& problem)
{
    const wxString folder = LockFolder();
    const wxString parent = wxFileName(folder).GetPath();
    if (!wxDirExists(parent) && !wxFileName::Mkdir(parent, 0700, wxPATH_MKDIR_FULL)) {
        problem = "cannot make the lock folder " + std::string(parent.fn_str());
        return -1;
    }
    const std::string path(folder.fn_str());
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        problem = SystemProblem("cannot make the lock folder", errno);
        return -1;
    }
    const int descriptor = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        problem = SystemProblem("cannot open the lock folder", errno);
        return -1;
    }
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || info.st_uid != geteuid()) {
        problem = "the lock folder " + path + " is not this user's";
        close(descriptor);
        return -1;
    }
    if ((info.st_mode & 077) != 0) {
        fchmod(descriptor, 0700);
    }
    return descriptor;
}

// An earlier release's lock inside the data folder. Held: that release runs on
// the folder now. Otherwise it is a leftover, removed when it is a regular file
// of this user's; a link or anything else of that name is left alone.
bool LegacyLockHeld(const std::string& dataFolder, std::string& holder)
{
    const int folder = open(dataFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return false;
    }
    bool held = false;
    const int file = openat(folder, DataFolderLock::LegacyFileName,
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat info {};
    if (file >= 0 && fstat(file, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid()) {
        if (flock(file, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            held = true;
            char name[32] = {};
            const auto n = pread(file, name, sizeof name - 1, 0);
            if (n > 0) {
                holder.assign(name, static_cast<std::size_t>(n));
                holder.erase(holder.find_last_not_of('\n') + 1);
            }
        } else {
            struct stat now {};
            if (fstatat(folder, DataFolderLock::LegacyFileName, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                SameFile(now, info)) {
                unlinkat(folder, DataFolderLock::LegacyFileName, 0);
            }
        }
    }
    if (file >= 0) {
        close(file);
    }
    close(folder);
    return held;
}

}  // namespace

DataFolderLock::DataFolderLock(const wxString& folder, const char* holder)
{
    int error = 0;
    const std::string real = RealPath(folder, error);
    if (real.empty()) {
        Reason = SystemProblem("cannot find the data folder", error);
        return;
    }
    struct statvfs volume {};
    if (statvfs(real.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0) {
        Outcome = State::ReadOnly;
        return;
    }
    // The lock no longer fails on a folder nobody may write in: say so here, as it did.
    if (faccessat(AT_FDCWD, real.c_str(), W_OK, AT_EACCESS) != 0) {
        if (errno == EROFS) {
            Outcome = State::ReadOnly;
            return;
        }
        Reason = SystemProblem("cannot write in the data folder", errno);
        return;
    }
    FolderDescriptor = OpenLockFolder(Reason);
    if (FolderDescriptor < 0) {
        return;
    }
    Name = LockNameOf(real);
    if (TakeIn(FolderDescriptor, Name, holder)) {
        Owner = getpid();
        std::string legacyHolder;
        if (!LegacyLockHeld(real, legacyHolder)) {
            return;
        }
        // Let go at once: the earlier release holds the folder.
        unlinkat(FolderDescriptor, Name.c_str(), 0);
        close(Descriptor);
        Descriptor = -1;
        Outcome = State::HeldElsewhere;
        HolderName = legacyHolder;
    }
    close(FolderDescriptor);
    FolderDescriptor = -1;
}

bool DataFolderLock::TakeIn(int folder, const std::string& name, const char* holder)
{
    // A holder removes its file as it lets go: a file opened just before that
    // is locked in vain, and is looked for again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // The descriptor is not inherited by programs started later (the installer).
        const int descriptor =
            openat(folder, name.c_str(),
                   O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
        if (descriptor < 0) {
            Reason = SystemProblem("cannot open the lock file", errno);
            return false;
        }
        struct stat info {};
        if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
            Reason = "the lock file is not a regular file";
            close(descriptor);
            return false;
        }
        int result = 0;
        do {
            result = flock(descriptor, LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK) {
                Outcome = State::HeldElsewhere;
                char text[32] = {};
                const auto n = pread(descriptor, text, sizeof text - 1, 0);
                if (n > 0) {
                    HolderName.assign(text, static_cast<std::size_t>(n));
                    HolderName.erase(HolderName.find_last_not_of('\n') + 1);
                }
            } else {
                Reason = SystemProblem("cannot lock the data folder", error);
            }
            close(descriptor);
            return false;
        }
        struct stat now {};
        if (fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(now, info)) {
            close(descriptor);
            continue;
        }
        Descriptor = descriptor;
        Outcome = State::Held;
        // Only a second start's message reads it: failing to write it changes nothing else.
        const std::string text = std::string(holder) + "\n";
        if (ftruncate(Descriptor, 0) == 0) {
            (void)!pwrite(Descriptor, text.data(), text.size(), 0);
        }
        return true;
    }
    Reason = "the lock file keeps being replaced";
    return false;
}

DataFolderLock::~DataFolderLock()
{
    if (Descriptor >= 0) {
        // Removed while still locked, so that nothing is left behind.
        struct stat mine {};
        struct stat now {};
        if (Owner == getpid() && fstat(Descriptor, &mine) == 0 &&
            fstatat(FolderDescriptor, Name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(mine, now)) {
            unlinkat(FolderDescriptor, Name.c_str(), 0);
        }
        close(Descriptor);  // releases the lock
    }
    if (FolderDescriptor >= 0) {
        close(FolderDescriptor);
    }
}

wxString DataFolderLock::LockFileFor(const wxString& folder)
{
    int error = 0;
    const std::string real = RealPath(folder, error);
    if (real.empty()) {
        return wxString();
    }
    return LockFolder() + "/" + wxString(LockNameOf(real));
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

wxString ChooseLockFolder(const wxString& runtime, const wxString& cacheHome, const wxString& home)
{
    wxString base;
    if (runtime.StartsWith("/")) {
        base = runtime;
    } else if (cacheHome.StartsWith("/")) {
        base = cacheHome;
    } else {
        base = WithoutTrailingSlashes(home) + "/.cache";
    }
    return WithoutTrailingSlashes(base) + "/clavorium";
}

wxString LockFolder()
{
    wxString runtime = Absolute(std::getenv("XDG_RUNTIME_DIR"));
    if (runtime.empty()) {
        runtime = LoginRuntimeFolder();
    }
    return ChooseLockFolder(runtime, Absolute(std::getenv("XDG_CACHE_HOME")), wxGetHomeDir());
}
