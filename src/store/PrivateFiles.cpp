#include "PrivateFiles.h"

#include <wx/filename.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads errno, so it must be called before close or unlink can change it.
std::string SystemProblem(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

namespace {

// Keeps only the bits of keep on a folder or a regular file this user owns,
// through a descriptor: what was looked at is what is changed. A file is
// opened without following a link; the folder may be one (a data folder kept
// elsewhere). Refused on FAT: nothing more to do.
void Tighten(const wxString& path, bool folder, mode_t keep)
{
    const std::string name(path.fn_str());
    const int descriptor = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY |
                                                  (folder ? O_DIRECTORY : O_NOFOLLOW));
    if (descriptor < 0) {
        return;
    }
    struct stat info {};
    if (fstat(descriptor, &info) == 0 && info.st_uid == geteuid() &&
        (folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode)) &&
        (info.st_mode & 07777 & ~keep) != 0) {
        (void)fchmod(descriptor, info.st_mode & keep);
    }
    close(descriptor);
}

}  // namespace

void TightenOwnFolder(const wxString& folder)
{
    Tighten(folder, true, 0700);
}

void TightenOwnFile(const wxString& path)
{
    Tighten(path, false, 0600);
}

bool MakePrivateFolder(const wxString& folder)
{
    if (!wxDirExists(folder)) {
        const wxFileName name = wxFileName::DirName(folder);
        // Cutting the last part off gives the parent; a plain relative name has none, and the step
        // is skipped.
        const wxString parent = name.GetPath(wxPATH_GET_VOLUME).BeforeLast('/');
        if (!parent.empty() && !wxDirExists(parent) &&
            !wxFileName::Mkdir(parent, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL)) {
            return false;
        }
        const std::string path(folder.fn_str());
        // The mode is given at creation, so the folder is at no time open to others.
        if (mkdir(path.c_str(), 0700) == 0) {
            chmod(path.c_str(), 0700);  // whatever the umask took away
            return true;
        }
        // If the folder appeared since the check above, it is treated like one that existed before
        // and tightened below.
        if (errno != EEXIST) {
            return false;
        }
    }
    TightenOwnFolder(folder);
    return wxDirExists(folder);
}

namespace {

// The whole file or nothing: a temporary beside it (0600 until mode), synced,
// then renamed over it.
std::string WriteWhole(const wxString& path, std::string_view bytes, mode_t mode)
{
    const wxFileName name(path);
    const std::string target(name.GetFullPath().fn_str());
    struct stat existing {};
    if (lstat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
        !S_ISLNK(existing.st_mode)) {
        return "not a regular file";
    }
    const wxString folder = name.GetPath().empty() ? wxString(".") : name.GetPath();
    std::string temporary = std::string(folder.fn_str()) + "/." +
                            std::string(name.GetFullName().fn_str()) + ".tmp-XXXXXX";
    const int descriptor = mkstemp(temporary.data());  // created 0600
    if (descriptor < 0) {
        return SystemProblem("cannot create a file there");
    }
    if (mode != (S_IRUSR | S_IWUSR) && fchmod(descriptor, mode) != 0) {
        const std::string problem = SystemProblem("cannot set its permissions");
        close(descriptor);
        unlink(temporary.c_str());
        return problem;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto n = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const std::string problem = SystemProblem("cannot write");
            close(descriptor);
            unlink(temporary.c_str());
            return problem;
        }
        done += static_cast<std::size_t>(n);
    }
    const bool synced = fsync(descriptor) == 0;
    const std::string problem = synced ? std::string() : SystemProblem("cannot write");
    if (close(descriptor) != 0 || !synced) {
        const std::string closing = problem.empty() ? SystemProblem("cannot write") : problem;
        unlink(temporary.c_str());
        return closing;
    }
    // A link in the way is replaced, not followed: the file goes where it was asked.
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const std::string problem = SystemProblem("cannot replace it");
        unlink(temporary.c_str());
        return problem;
    }
    const int parent = open(std::string(folder.fn_str()).c_str(), O_RDONLY | O_DIRECTORY);
    if (parent >= 0) {
        fsync(parent);
        close(parent);
    }
    return std::string();
}

}  // namespace

std::string WritePrivateFile(const wxString& path, std::string_view bytes)
{
    return WriteWhole(path, bytes, S_IRUSR | S_IWUSR);
}

namespace {

// The umask, read without setting it: set even for a moment, it is every
// thread's, and a file another one creates meanwhile would take it.
mode_t CurrentUmask()
{
    unsigned mask = 0;
    long threads = 0;
    bool found = false;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (!found && std::fgets(line, sizeof line, status) != nullptr) {
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
            std::sscanf(line, "Threads: %ld", &threads);
        }
        std::fclose(status);
    }
    if (found) {
        return static_cast<mode_t>(mask) & 0777;
    }
    if (threads == 1) {
        // A kernel that does not show it: alone, setting it back at once is safe.
        const mode_t old = umask(0077);
        umask(old);
        return old;
    }
    return 0077;  // unknown: the owner's alone
}

}  // namespace

std::string WriteSharedFile(const wxString& path, std::string_view bytes)
{
    return WriteWhole(path, bytes, 0666 & ~CurrentUmask());
}
