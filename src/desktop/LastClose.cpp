#include "LastClose.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

std::string LastClosePath()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string folder;
    if (state != nullptr && state[0] == '/') {
        folder = state;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        folder = std::string(home) + "/.local/state";
    } else {
        return {};
    }
    return folder + "/clavorium/closed-by";
}

void NoteLastClose(DesktopEvent event)
{
    const std::string path = LastClosePath();
    if (path.empty()) {
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::ofstream(path, std::ios::trunc) << EventKey(event) << '\n';
}

std::optional<DesktopEvent> TakeLastClose()
{
    const std::string path = LastClosePath();
    if (path.empty()) {
        return std::nullopt;
    }
    std::string key;
    {
        std::ifstream note(path);
        if (!note || !std::getline(note, key)) {
            return std::nullopt;
        }
    }
    std::error_code error;
    std::filesystem::remove(path, error);
    return EventFromKey(key);
}
