#pragma once

#include "Records.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Two copies of the data, each with its change moments and deletions, give
// one. The merge is a pure function of its two inputs, commutative,
// associative and idempotent, so computers that merge each other's copies in
// any order end with the same data:
// - a site one side holds is kept unless the other holds a later deletion;
// - of two copies of a site, the one that has seen the other's change wins;
//   when neither has (changes made apart), the later change wins, and a
//   password it replaces is kept as a dated line in its additional data;
// - the access count and the time stamp are the larger ones;
// - login ids: the union, less later deletions; the settings: the later row.
DataFileSnapshot MergeSnapshots(const DataFileSnapshot& a, const DataFileSnapshot& b);

// The first words of the line a merge adds for a replaced password. It is
// data, not a message: the same words on every computer, whatever its language.
inline const wxString ReplacedPasswordLine =
    "Password replaced by a change made on another computer";

// What of a copy read elsewhere may enter a merge with ours, judged by this
// computer: moments later than its clock (milliseconds since 1970, UTC) by
// more than a day are read as that clock, and deletions are kept only of
// sites and login ids ours holds, has deleted, or takes from the copy itself.
// Not part of the merge: that is the same on every computer.
struct Admission {
    std::vector<wxString> WrongClocks;  // the devices whose moments were ahead
};
Admission Admit(const DataFileSnapshot& ours, DataFileSnapshot& theirs, std::int64_t now);

// What a merge brought into ours, for the word the user is given.
struct MergeSummary {
    std::size_t Added = 0;
    std::size_t Changed = 0;
    std::size_t Removed = 0;
    bool PasswordTaken = false;  // the application password came from elsewhere
    std::vector<wxString> WrongClocks{};  // devices whose clocks were more than a day ahead
    bool Any() const { return Added + Changed + Removed > 0 || PasswordTaken; }
};
MergeSummary Summarise(const DataFileSnapshot& ours, const DataFileSnapshot& merged);

// Drops the deletions older than the cut-off moment: a copy not merged for
// that long may bring those sites back.
void DropDeletionsBefore(DataFileSnapshot& snapshot, const wxString& cutOff);
// How long deletions are kept.
constexpr int DeletionKeptDays = 400;
