#pragma once

#include "PortalTyping.h"
#include "Typing.h"
#include "XTyping.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Typing into the window the user came from: the keyboard this session types
// with, where it would type, and the one try under way.
struct TypingState {
    std::unique_ptr<XKeyboard> Keyboard;     // under X
    std::unique_ptr<PortalKeyboard> Portal;  // under Wayland
    unsigned long Target = 0;                // the window last focused that is not ours
    unsigned long TargetTop = 0;             // its top-level window
    // The try under way: its keys (wiped as it ends), the looks for the focus
    // and the count-down before the first key.
    bool Active = false;
    std::vector<std::uint32_t> PendingKeys;
    int FocusLooks = 0;
    std::optional<TypeCountdown> Countdown;
    wxString LastProblem;  // why the last try typed nothing; empty when it typed
};
