#pragma once

// A core file would hold the decrypted sites and the application password.

#include <sys/prctl.h>
#include <sys/resource.h>

// Turns off core dumps of this process and keeps other processes of the user
// from reading its memory through ptrace or /proc. True when both held.
inline bool DisableCoreDumps()
{
    const rlimit none{0, 0};
    const bool limited = setrlimit(RLIMIT_CORE, &none) == 0;
    return prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && limited;
}
