#pragma once

#include "XClipboard.h"

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// How this session's clipboard is reached: under Wayland through wl-copy and
// wl-paste, given text on their standard input, never on a command line where
// any user could read it; under X by this program itself.
struct ClipboardTool {
    enum class Kind { None, Wayland, X };
    Kind Type = Kind::None;
    std::vector<std::string> Copy;   // reads the text, serves it in the foreground
    std::vector<std::string> Paste;  // prints what the clipboard holds
    std::vector<std::string> Clear;  // empties it
};

// The way for the session the environment describes; Kind::None when the
// session has no display, or Wayland's tools are not installed and there is no
// X display either.
ClipboardTool FindClipboardTool();

// The full path of an executable named name found on PATH; empty if none.
// Only absolute folders are searched, never the current one.
std::string FindProgram(const std::string& name);

// The text put on the clipboard. Under X this process serves it itself. Under
// Wayland a child serves it, in its own process group, so an interrupt reaches
// this program first, which can then clear the clipboard before it ends; and
// it is killed when this program dies, however that happens.
class ClipboardCopy {
public:
    explicit ClipboardCopy(ClipboardTool tool) : Tool(std::move(tool)) {}
    ClipboardCopy(const ClipboardCopy&) = delete;
    ClipboardCopy& operator=(const ClipboardCopy&) = delete;
    ~ClipboardCopy() { Stop(); }

    // Puts text on the clipboard and waits until the clipboard gives it back.
    // On failure returns false with the reason, which never quotes text.
    bool Put(std::string_view text, std::string& problem);
    // Lets the clipboard be read for up to delay; returns early on a signal.
    void Serve(std::chrono::milliseconds delay);
    // Whether the clipboard still holds exactly text; under X, whether no other
    // client took it over, even with the same text.
    bool Holds(std::string_view text);
    // Empties the clipboard.
    void Clear();

private:
    bool ServerRunning();
    void Stop();

    ClipboardTool Tool;
    pid_t Server = -1;
    bool ServerEndedCleanly = false;
    std::unique_ptr<XClipboardOwner> Owner;
};
