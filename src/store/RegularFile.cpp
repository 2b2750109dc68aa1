#include "RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : Fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (Fd >= 0) {
            close(Fd);
        }
    }
    int Get() const { return Fd; }

private:
    int Fd;
};

FileBytes Failure(const char* what, int error)
{
    return {PlainBytes(), std::string(what) + ": " + std::strerror(error),
            error == ENOENT ? FileBytes::Failure::Missing : FileBytes::Failure::System};
}

}  // namespace

FileBytes ReadRegularFile(const wxString& path, std::size_t maxSize, const FileOpening& how)
{
    // Non-blocking, so that opening a FIFO without a writer returns at once.
    const Descriptor file(open(path.fn_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY |
                                                  (how.FollowLink ? 0 : O_NOFOLLOW)));
    if (file.Get() < 0) {
        if (errno == ELOOP && !how.FollowLink) {
            return {PlainBytes(), "not a regular file (a link)", FileBytes::Failure::NotRegular};
        }
        return Failure("cannot open the file", errno);
    }
    struct stat info {};
    if (fstat(file.Get(), &info) != 0) {
        return Failure("cannot read the file", errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return {PlainBytes(), "not a regular file", FileBytes::Failure::NotRegular};
    }
    if (how.OwnFileOnly && info.st_uid != geteuid()) {
        return {PlainBytes(), "not a regular file of this user's", FileBytes::Failure::NotRegular};
    }
    // Through the descriptor: the file read is the file changed, whatever
    // was put at its path meanwhile.
    if (how.Tighten && info.st_uid == geteuid() && (info.st_mode & 07177) != 0) {
        (void)fchmod(file.Get(), info.st_mode & 0600);
    }
    if (static_cast<unsigned long long>(info.st_size) > maxSize) {
        return {PlainBytes(), "the file is too large", FileBytes::Failure::TooLarge};
    }
    const int flags = fcntl(file.Get(), F_GETFL);
    if (flags >= 0) {
        fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK);
    }
    // Straight into the result, with room for one byte more than the size:
    // a file that did not grow meanwhile is read without a second buffer.
    const std::size_t limit =
        maxSize < std::numeric_limits<std::size_t>::max() ? maxSize + 1 : maxSize;
    FileBytes result;
    std::size_t used = 0;
    result.Bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
    while (true) {
        if (used == result.Bytes.size()) {
            if (used > maxSize) {
                // It grew while being read.
                return {PlainBytes(), "the file is too large", FileBytes::Failure::TooLarge};
            }
            result.Bytes.resize(std::min(limit, used + std::max<std::size_t>(used, 65536)));
        }
        const auto n = read(file.Get(), result.Bytes.data() + used, result.Bytes.size() - used);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return Failure("cannot read the file", errno);
        }
        if (n == 0) {
            break;
        }
        used += static_cast<std::size_t>(n);
    }
    if (used > maxSize) {
        return {PlainBytes(), "the file is too large", FileBytes::Failure::TooLarge};
    }
    result.Bytes.resize(used);
    return result;
}
