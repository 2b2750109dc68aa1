#include "RegularFile.h"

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
    return {std::string(), std::string(what) + ": " + std::strerror(error),
            error == ENOENT ? FileBytes::Failure::Missing : FileBytes::Failure::System};
}

}  // namespace

FileBytes ReadRegularFile(const wxString& path, std::size_t maxSize)
{
    // Non-blocking, so that opening a FIFO without a writer returns at once.
    const Descriptor file(open(path.fn_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0) {
        return Failure("cannot open the file", errno);
    }
    struct stat info {};
    if (fstat(file.Get(), &info) != 0) {
        return Failure("cannot read the file", errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return {std::string(), "not a regular file", FileBytes::Failure::NotRegular};
    }
    if (static_cast<unsigned long long>(info.st_size) > maxSize) {
        return {std::string(), "the file is too large", FileBytes::Failure::TooLarge};
    }
    const int flags = fcntl(file.Get(), F_GETFL);
    if (flags >= 0) {
        fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK);
    }
    FileBytes result;
    result.Bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    while (true) {
        const auto n = read(file.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return Failure("cannot read the file", errno);
        }
        if (n == 0) {
            break;
        }
        if (result.Bytes.size() + static_cast<std::size_t>(n) > maxSize) {
            // It grew while being read.
            return {std::string(), "the file is too large", FileBytes::Failure::TooLarge};
        }
        result.Bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return result;
}
