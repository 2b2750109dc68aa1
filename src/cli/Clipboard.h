#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <string_view>
#include <vector>

// The program that reaches the clipboard of this session: wl-copy under
// Wayland, xclip under X. Each is given text on its standard input, never on
// its command line, where any user could read it.
struct ClipboardTool {
    enum class Kind { None, Wayland, X };
    Kind Type = Kind::None;
    std::vector<std::string> Copy;   // reads the text, serves it in the foreground
    std::vector<std::string> Paste;  // prints what the clipboard holds
    std::vector<std::string> Clear;  // empties it
};

// The tool for the session the environment describes; Kind::None when the
// session has no display or its tool is not installed.
ClipboardTool FindClipboardTool();

// The full path of an executable named name found on PATH; empty if none.
// Only absolute folders are searched, never the current one.
std::string FindProgram(const std::string& name);

// The text put on the clipboard by a child this program started. The child
// runs in its own process group, so an interrupt reaches this program first,
// which can then clear the clipboard before it ends; and it is killed when
// this program dies, however that happens.
class ClipboardCopy {
public:
    explicit ClipboardCopy(ClipboardTool tool) : Tool(std::move(tool)) {}
    ClipboardCopy(const ClipboardCopy&) = delete;
    ClipboardCopy& operator=(const ClipboardCopy&) = delete;
    ~ClipboardCopy() { Stop(); }

    // Puts text on the clipboard and waits until the clipboard gives it back.
    // On failure returns false with the reason, which never quotes text.
    bool Put(std::string_view text, std::string& problem);
    // Whether the clipboard still holds exactly text.
    bool Holds(std::string_view text) const;
    // Empties the clipboard.
    void Clear();

private:
    bool ServerRunning();
    void Stop();

    ClipboardTool Tool;
    pid_t Server = -1;
    bool ServerEndedCleanly = false;
};
