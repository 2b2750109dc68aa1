#pragma once

// What a save did, the same from the session through the save worker to the
// window and the command line.
enum class SaveResult {
    Written,
    WrittenBeside,  // nobody to ask: written beside the file as a conflict copy
    NotAllowed,     // this run may not save, or holds no password: nothing written
    Failed,
    NeedsPassword,  // the file changed under a password the session does not know
    CannotMerge,    // the file changed and cannot be read: damaged, or a newer layout
    NeedsConsent,   // the file changed into a copy the user must agree to merge
};
