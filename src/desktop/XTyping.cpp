/*
 * Talks to the X server over one connection: finds and sets the focus, reads which keys are down
 * and sends key presses through XTEST. Requests on a window run under an ErrorTrap, so that one
 * closed meanwhile does not end the process. Type reads the keyboard map, puts the keysyms it
 * lacks on empty keycodes in batches, sends the keys one by one and clears those keycodes again.
 * That map is the server's and shared by its clients, hence the waits around each change.
 */
#include "XTyping.h"

#include "Typing.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

namespace {

// Other clients read a changed keyboard map only once told of it.
constexpr auto kMapSettles = std::chrono::milliseconds(150);
constexpr auto kBetweenKeys = std::chrono::milliseconds(8);

// An X error, a window closed between two requests say, would otherwise
// reach Xlib's own handler, which ends the process. The handler is the
// process's: it is ours only while the requests run, then given back.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* x) : X(x)
    {
        // Errors of earlier requests arrive now, while their own handler is still in place.
        XSync(X, False);
        Previous = XSetErrorHandler(&Ignore);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    ~ErrorTrap()
    {
        // Errors come back late; without this round trip those of the trapped requests would reach
        // the restored handler. Traps nest, as each restores what it found.
        XSync(X, False);
        XSetErrorHandler(Previous);
    }

private:
    static int Ignore(Display*, XErrorEvent*) { return 0; }

    Display* X;
    int (*Previous)(Display*, XErrorEvent*) = nullptr;
};

}  // namespace

struct XKeyboard::Impl {
    Display* X = nullptr;
    // True only when X is open, so Type tests this one alone.
    bool Xtest = false;
};

XKeyboard::XKeyboard() : Self(std::make_unique<Impl>())
{
    Self->X = XOpenDisplay(nullptr);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    Self->Xtest =
        Self->X != nullptr && XTestQueryExtension(Self->X, &event, &error, &major, &minor);
}

XKeyboard::~XKeyboard()
{
    if (Self->X != nullptr) {
        XCloseDisplay(Self->X);
    }
}

bool XKeyboard::Available() const
{
    return Self->Xtest;
}

unsigned long XKeyboard::FocusedWindow()
{
    if (Self->X == nullptr) {
        return 0;
    }
    const ErrorTrap trap(Self->X);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(Self->X, &focus, &revert);
    // PointerRoot means the focus follows the pointer; like None it names no single window, and
    // both give 0.
    return focus == PointerRoot ? 0 : focus;
}

// Climbs parent by parent until the parent is the root: for a client window inside a frame it
// returns the frame. The root itself, or a window closed during the climb, gives 0.
unsigned long XKeyboard::TopLevelOf(unsigned long window)
{
    if (Self->X == nullptr || window == 0) {
        return 0;
    }
    const ErrorTrap trap(Self->X);
    const Window root = DefaultRootWindow(Self->X);
    Window current = window;
    while (current != root) {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(Self->X, current, &rootReturn, &parent, &children, &count)) {
            return 0;
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == root || parent == 0) {
            return current;
        }
        current = parent;
    }
    return 0;
}

std::set<unsigned> XKeyboard::KeysDown()
{
    std::set<unsigned> down;
    if (Self->X == nullptr) {
        return down;
    }
    const ErrorTrap trap(Self->X);
    char keys[32] = {};
    XQueryKeymap(Self->X, keys);
    for (unsigned code = 0; code < 256; ++code) {
        // One bit per keycode, lowest first: keycode 38 is bit 6 of byte 4.
        if ((keys[code / 8] >> (code % 8)) & 1) {
            down.insert(code);
        }
    }
    return down;
}

void XKeyboard::Activate(unsigned long window)
{
    if (Self->X == nullptr || window == 0) {
        return;
    }
    const ErrorTrap trap(Self->X);
    const Window root = DefaultRootWindow(Self->X);
    const Atom active = XInternAtom(Self->X, "_NET_ACTIVE_WINDOW", False);
    const Atom check = XInternAtom(Self->X, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // A window manager that follows EWMH keeps this property on the root. A missing property is
    // still a Success, with no items, hence the count.
    const bool managed = XGetWindowProperty(Self->X, root, check, 0, 1, False, XA_WINDOW, &type,
                                            &format, &items, &after, &data) == Success &&
                         items == 1;
    if (data != nullptr) {
        XFree(data);
    }
    if (managed) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = active;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // as a pager asks: window managers obey it
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(Self->X, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XSetInputFocus(Self->X, window, RevertToParent, CurrentTime);
    }
    XFlush(Self->X);
}

bool XKeyboard::Type(const std::vector<std::uint32_t>& keysyms,
                     const std::function<bool()>& mayGoOn)
{
    if (!Self->Xtest) {
        return false;
    }
    Display* x = Self->X;
    const ErrorTrap trap(x);
    int minCode = 0;
    int maxCode = 0;
    XDisplayKeycodes(x, &minCode, &maxCode);
    int perCode = 0;
    KeySym* map =
        XGetKeyboardMapping(x, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
    if (map == nullptr) {
        return false;
    }
    // Where each keysym is on the first group: its keycode, and whether Shift.
    struct Key {
        KeyCode Code;
        bool Shift;
    };
    std::map<KeySym, Key> found;
    std::vector<KeyCode> spare;
    for (int code = minCode; code <= maxCode; ++code) {
        // One row of perCode keysyms per keycode: with minCode 8 and perCode 7, keycode 38 starts
        // at 30 * 7 = 210.
        const KeySym* syms = map + (code - minCode) * perCode;
        bool empty = true;
        for (int i = 0; i < perCode; ++i) {
            empty = empty && syms[i] == NoSymbol;
        }
        if (empty) {
            spare.push_back(static_cast<KeyCode>(code));
            continue;
        }
        for (int level = 0; level < 2 && level < perCode; ++level) {
            KeySym sym = syms[level];
            // A letter key may list its small letter alone; Shift then gives the capital, which
            // XConvertCase finds. A sign without case has none and is skipped.
            if (level == 1 && sym == NoSymbol) {
                KeySym lower = 0;
                XConvertCase(syms[0], &lower, &sym);
                if (sym == syms[0]) {
                    continue;
                }
            }
            // The first place found stays: the lowest keycode, and there the level without Shift.
            if (sym != NoSymbol && found.count(sym) == 0) {
                found[sym] = {static_cast<KeyCode>(code), level == 1};
            }
        }
    }
    XFree(map);
    const KeyCode shift = XKeysymToKeycode(x, XK_Shift_L);

    // Keysyms the layout lacks, each on a spare keycode, as many at once as
    // there are spares.
    std::vector<std::uint32_t> missing;
    for (const std::uint32_t sym : keysyms) {
        if (found.count(sym) == 0 &&
            std::find(missing.begin(), missing.end(), sym) == missing.end()) {
            missing.push_back(sym);
        }
    }
    std::vector<KeyCode> borrowed;
    // Fills the spare keycodes with missing[from] onwards, so borrowed must be empty on entry. The
    // keysym goes on both levels, to come out the same with Shift or without. With 2 spares and 3
    // missing, lend(0) places two and a later lend(2) the third.
    const auto lend = [&](std::size_t from) {
        for (std::size_t i = from; i < missing.size() && borrowed.size() < spare.size(); ++i) {
            const KeyCode code = spare[borrowed.size()];
            KeySym both[2] = {missing[i], missing[i]};
            XChangeKeyboardMapping(x, code, 2, both, 1);
            found[missing[i]] = {code, false};
            borrowed.push_back(code);
        }
        XSync(x, False);
        std::this_thread::sleep_for(kMapSettles);
    };
    const auto giveBack = [&] {
        if (borrowed.empty()) {
            return;
        }
        // Clients look a key up in the map when they handle it; cleared too soon, the last keys
        // would come out as nothing.
        XSync(x, False);
        std::this_thread::sleep_for(kMapSettles);
        for (const KeyCode code : borrowed) {
            KeySym none[2] = {NoSymbol, NoSymbol};
            XChangeKeyboardMapping(x, code, 2, none, 1);
            // Once off the keycode, the keysym must leave found too, or Type would press an empty
            // key.
            for (auto it = found.begin(); it != found.end();) {
                it = it->second.Code == code ? found.erase(it) : std::next(it);
            }
        }
        borrowed.clear();
        XSync(x, False);
    };

    std::size_t lent = 0;
    if (!missing.empty()) {
        if (spare.empty()) {
            WipeKeys(missing);
            return false;
        }
        lend(0);
        lent = borrowed.size();
    }
    bool typed = true;
    for (const std::uint32_t sym : keysyms) {
        // Not on the map at present: the next batch takes over the spare keycodes.
        if (found.count(sym) == 0 && lent < missing.size()) {
            giveBack();
            lend(lent);
            lent += borrowed.size();
        }
        const auto key = found.find(sym);
        // mayGoOn is asked just before each press. On a break the keys already sent stay typed,
        // and the clean-up below still runs.
        if (key == found.end() || !mayGoOn()) {
            typed = false;
            break;
        }
        // Shift goes up again within the same turn, so a break never leaves it down.
        if (key->second.Shift) {
            XTestFakeKeyEvent(x, shift, True, CurrentTime);
        }
        XTestFakeKeyEvent(x, key->second.Code, True, CurrentTime);
        XTestFakeKeyEvent(x, key->second.Code, False, CurrentTime);
        if (key->second.Shift) {
            XTestFakeKeyEvent(x, shift, False, CurrentTime);
        }
        XSync(x, False);
        std::this_thread::sleep_for(kBetweenKeys);
    }
    giveBack();
    // The characters the layout lacked are some of the password's.
    WipeKeys(missing);
    return typed;
}
