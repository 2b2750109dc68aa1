#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The keyboard under Wayland: the desktop portal's RemoteDesktop, asked on
// the session bus. The portal asks the user's consent the first time; the
// token it gives then is kept, so that later runs are let through unasked.
class PortalKeyboard {
public:
    // tokenPath: where the token is kept between runs.
    explicit PortalKeyboard(std::string tokenPath);
    PortalKeyboard(const PortalKeyboard&) = delete;
    PortalKeyboard& operator=(const PortalKeyboard&) = delete;
    ~PortalKeyboard();

    // A portal is there and offers a keyboard.
    bool Available();
    // Starts a session (the consent, or the kept token) and presses and
    // releases each keysym as long as mayGoOn holds. False when the portal
    // refused, or a key was not typed.
    bool Type(const std::vector<std::uint32_t>& keysyms, const std::function<bool()>& mayGoOn);

    struct Impl;

private:
    std::unique_ptr<Impl> Self;
};

// $XDG_STATE_HOME/clavorium/remote-desktop-token: it opens no data, only the
// portal's door to this program.
std::string PortalTokenPath();
