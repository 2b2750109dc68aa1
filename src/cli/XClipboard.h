#pragma once

#include "SecretBytes.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

// The text in ISO 8859-1, as X's STRING target carries it; false when the
// UTF-8 text is not valid or holds a character outside that set.
bool ToLatin1(std::string_view utf8, SecretBytes& latin1);

// The CLIPBOARD selection of an X display, owned by this process itself, so
// that nothing can serve the text once the process is gone, however it ends.
// Besides the text it offers the hint that tells clipboard managers to keep
// no copy of it.
class XClipboardOwner {
public:
    XClipboardOwner();
    XClipboardOwner(const XClipboardOwner&) = delete;
    XClipboardOwner& operator=(const XClipboardOwner&) = delete;
    ~XClipboardOwner();

    // Connects to the display named by DISPLAY and takes the clipboard with
    // text. On failure returns false with the reason, which never quotes text.
    bool Take(std::string_view text, std::string& problem);
    // Answers those who paste for up to delay; returns early on a signal.
    void Serve(std::chrono::milliseconds delay);
    // Whether no other client took the clipboard since.
    bool Owns();
    // Gives the clipboard up if it is still ours, and wipes the text.
    void Release();

    struct Connection;

private:
    std::unique_ptr<Connection> X;
};
