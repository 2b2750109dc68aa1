#pragma once

#include "DesktopWatch.h"

#include <optional>
#include <string>

// Which desktop event closed the program, kept for its next start in the
// user's state folder ($XDG_STATE_HOME/clavorium): one word, nothing of the data.
std::string LastClosePath();
void NoteLastClose(DesktopEvent event);
// The event noted, once: the note is removed as it is read.
std::optional<DesktopEvent> TakeLastClose();
