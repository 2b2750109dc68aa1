#include "DataFile.h"

#include <wx/filename.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string SystemError(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// Closes a descriptor and removes the temporary file unless it was committed.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string pattern) : Path(std::move(pattern))
    {
        Descriptor = mkstemp(Path.data());  // created 0600
        if (Descriptor < 0) {
            throw DataFileError(SystemError("cannot create a file in the data folder"));
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        if (Descriptor >= 0) {
            close(Descriptor);
        }
        if (!Committed) {
            unlink(Path.c_str());
        }
    }

    void Write(std::string_view bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const auto n = ::write(Descriptor, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                throw DataFileError(SystemError("cannot write the data file"));
            }
            done += static_cast<std::size_t>(n);
        }
        if (fsync(Descriptor) != 0) {
            throw DataFileError(SystemError("cannot write the data file"));
        }
        const int fd = Descriptor;
        Descriptor = -1;
        if (close(fd) != 0) {
            throw DataFileError(SystemError("cannot write the data file"));
        }
    }

    void RenameTo(const std::string& target)
    {
        if (std::rename(Path.c_str(), target.c_str()) != 0) {
            throw DataFileError(SystemError("cannot replace the data file"));
        }
        Committed = true;
    }

private:
    std::string Path;
    int Descriptor = -1;
    bool Committed = false;
};

// The file a chain of symbolic links leads to, so that a save replaces the
// target and keeps the link. A path that is no link comes back as it is.
std::string FollowLinks(std::string path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1,
                           '\0');
        const auto n = readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
            throw DataFileError(SystemError("cannot follow the link to the data file"));
        }
        target.resize(static_cast<std::size_t>(n));
        if (target.empty()) {
            throw DataFileError("cannot follow the link to the data file");
        }
        if (target.front() != '/') {
            const auto slash = path.rfind('/');
            target =
                (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
        }
        path = std::move(target);
    }
    errno = ELOOP;
    throw DataFileError(SystemError("cannot follow the link to the data file"));
}

}  // namespace

std::string SaveTemporaryPattern(const std::string& fileName)
{
    return "." + fileName + ".tmp-XXXXXX";
}

void WriteFileAtomically(const wxString& path, std::string_view bytes)
{
    WriteFileAtomically(path, bytes, {});
}

bool WriteFileAtomically(const wxString& path, std::string_view bytes,
                         const std::function<bool()>& mayReplace)
{
    const std::string targetPath =
        FollowLinks(std::string(wxFileName(path).GetFullPath().fn_str().data()));
    struct stat target {};
    if (lstat(targetPath.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
        // A folder, a FIFO or a device is no data file to replace.
        throw DataFileError("the data file is not a regular file");
    }
    const auto slash = targetPath.rfind('/');
    const std::string folderPath = slash == std::string::npos ? std::string(".")
                                   : slash == 0               ? std::string("/")
                                                              : targetPath.substr(0, slash);
    const std::string name = slash == std::string::npos ? targetPath : targetPath.substr(slash + 1);
    TemporaryFile temporary(folderPath + "/" + SaveTemporaryPattern(name));
    temporary.Write(bytes);
    // The last look comes after the slow part, the write and its sync, so
    // that as little time as the file system allows passes before the rename.
    if (mayReplace && !mayReplace()) {
        return false;
    }
    temporary.RenameTo(targetPath);
    // Make the rename itself durable.
    const int folder = open(folderPath.c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}
