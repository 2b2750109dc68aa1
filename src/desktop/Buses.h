#pragma once

#include <gio/gio.h>

#include <string>

// A variable of the environment; empty when unset.
std::string Environment(const char* name);

// A connection of our own to the bus the environment names: the process's
// shared one may have been made before the environment named the bus, and a
// test gives buses of its own. Never a bus started on demand (the session
// bus's autolaunch), which would outlive the program. Null when there is none.
GDBusConnection* ConnectToBus(GBusType type);
