/*
 * Stores one event word in a state file and hands it back through EventKey and EventFromKey, so
 * both directions rest on the same table.
 */
#include "LastClose.h"

#include "StateFiles.h"

#include <filesystem>
#include <fstream>
#include <system_error>

std::string LastClosePath()
{
    const std::string folder = StateFolder();
    return folder.empty() ? std::string() : folder + "/closed-by";
}

void NoteLastClose(DesktopEvent event)
{
    WriteStateFile(LastClosePath(), std::string(EventKey(event)) + '\n');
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
    // Comes before the word is looked up, so an unknown word is discarded too and gives no event.
    std::error_code error;
    std::filesystem::remove(path, error);
    return EventFromKey(key);
}
