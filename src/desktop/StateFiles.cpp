/*
 * Finds the folder for the user's state and replaces a file there whole: the new text is complete
 * beside the old before a rename puts it in place.
 */
#include "StateFiles.h"

#include "Buses.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

std::string StateFolder()
{
    const std::string state = Environment("XDG_STATE_HOME");
    if (!state.empty() && state[0] == '/') {
        return state + "/clavorium";
    }
    const std::string home = Environment("HOME");
    if (!home.empty() && home[0] == '/') {
        return home + "/.local/state/clavorium";
    }
    return {};
}

bool WriteStateFile(const std::string& path, const std::string& text)
{
    if (path.empty()) {
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    const std::string beside = path + ".new";
    // A leftover of a broken-off run would make O_EXCL fail below.
    unlink(beside.c_str());
    const int fd = open(beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // A short write counts as a failure too; path then keeps its former text.
    if (close(fd) != 0 || !written || rename(beside.c_str(), path.c_str()) != 0) {
        unlink(beside.c_str());
        return false;
    }
    return true;
}
