#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

// The keyboard of the X display, driven through the XTEST extension.
class XKeyboard {
public:
    XKeyboard();  // the display $DISPLAY names
    XKeyboard(const XKeyboard&) = delete;
    XKeyboard& operator=(const XKeyboard&) = delete;
    ~XKeyboard();

    // The display is open and has XTEST.
    bool Available() const;
    // The window with the keyboard focus, and the top-level one it lies in
    // (a child of the root: a window manager's frame, or the window itself).
    unsigned long FocusedWindow();
    unsigned long TopLevelOf(unsigned long window);
    // The keycodes down now.
    std::set<unsigned> KeysDown();
    // Gives the focus to the window, through the window manager when one runs.
    void Activate(unsigned long window);
    // Presses and releases each key in turn, as long as mayGoOn holds before
    // each. A keysym the layout lacks is put for the time on a keycode the
    // layout leaves free. False when a key could not be typed, or mayGoOn failed.
    bool Type(const std::vector<std::uint32_t>& keysyms, const std::function<bool()>& mayGoOn);

    struct Impl;

private:
    std::unique_ptr<Impl> Self;
};
