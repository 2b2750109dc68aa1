#pragma once

// A run on a long file touches hundreds of megabytes of new heap once, and on
// a virtual machine each 4 KiB page's first touch costs about as much as the
// work done in it. glibc backs its heap with 2 MiB pages when GLIBC_TUNABLES
// asks for it, read only as a program starts: so the command line starts
// itself again, once, with that request.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Files on the command line at least this long are worth a second start.
constexpr std::uintmax_t LargePagesFrom = 4u << 20;

// The GLIBC_TUNABLES value that asks for large heap pages, from the current
// one (null when unset), the kernel's transparent huge page setting (the text
// of /sys/kernel/mm/transparent_hugepage/enabled) and the bytes of the files
// named; none when a second start gains nothing or the user chose already.
std::optional<std::string> LargePageTunables(const char* current, std::string_view kernelSetting,
                                             std::uintmax_t fileBytes);

// Starts the program again with large heap pages when its files are long
// enough and the system allows them; returns when it does not. In the second
// run, puts the environment back as the user gave it, so that nothing the
// program starts inherits the request.
void StartWithLargePagesWhenWorthIt(int argc, char** argv);
