#pragma once

#include "Records.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Two copies of the data, each with its change moments and deletions, give
// one. The merge is a pure function of its two inputs, commutative,
// associative and idempotent in what it keeps current, so computers that merge
// each other's copies in any order end with the same data:
// - sites are one by their identity, which a rename keeps; two that fold to
//   one name are one when their login ids fold alike too, and otherwise stay
//   apart, the later as "name (login id)";
// - each field apart: the later change is current; a value the other side had
//   not seen goes into the site's history, marked as changed apart;
// - a site one side holds is kept unless the other holds a later deletion;
// - the access count and the time stamp are the larger ones;
// - login ids: the union, less later deletions; each setting apart, the later.
DataFileSnapshot MergeSnapshots(const DataFileSnapshot& a, const DataFileSnapshot& b);
// The same, taking b's sites into the result instead of copying them: a site
// alike on both sides comes from b. b is left without sites.
DataFileSnapshot MergeSnapshots(const DataFileSnapshot& a, DataFileSnapshot&& b);

// What of a copy read elsewhere may enter a merge with ours, judged by this
// computer: moments later than its clock (milliseconds since 1970, UTC) by
// more than a day are read as that clock, and deletions are kept only of
// sites and login ids ours holds, has deleted, or takes from the copy itself.
// Not part of the merge: that is the same on every computer.
struct Admission {
    std::vector<wxString> WrongClocks;  // the devices whose moments were ahead
};
Admission Admit(const DataFileSnapshot& ours, DataFileSnapshot& theirs, std::int64_t now);
// Only the moments: for a copy that is as much ours as the other (a git merge's).
Admission ClampFutureMoments(DataFileSnapshot& snapshot, std::int64_t now);

// What a merge brought into ours, for the word the user is given.
struct MergeSummary {
    std::size_t Added = 0;
    std::size_t Changed = 0;
    std::size_t Removed = 0;
    bool PasswordTaken = false;  // the application password came from elsewhere
    std::vector<wxString> WrongClocks{};  // devices whose clocks were more than a day ahead
    // The sites a field of which was changed on two computers at once, by
    // their names in the merge.
    std::vector<wxString> ChangedApart{};
    // The sites removed here that a change made apart on another computer kept.
    std::vector<wxString> KeptAfterRemoval{};
    bool Any() const
    {
        return Added + Changed + Removed > 0 || PasswordTaken || !ChangedApart.empty() ||
               !KeptAfterRemoval.empty();
    }
};
MergeSummary Summarise(const DataFileSnapshot& ours, const DataFileSnapshot& merged);

// Drops the deletions this computer has kept since before the cut-off moment,
// by its own clock: a copy not merged for that long may bring those sites back.
void DropDeletionsBefore(DataFileSnapshot& snapshot, const wxString& cutOff);
// Dates the deletions this computer keeps from now on, by its own clock.
void MarkSeen(DataFileSnapshot& snapshot, const wxString& now);
// How long deletions are kept, and removed sites whole, to be restored.
constexpr int DeletionKeptDays = 400;
constexpr int RemovedSiteKeptDays = 30;
// Before a save, by this computer's clock (milliseconds since 1970, UTC):
// dates the deletions it keeps from now on, keeps removed sites whole for
// RemovedSiteKeptDays and deletions for DeletionKeptDays.
void AgeDeletions(DataFileSnapshot& snapshot, std::int64_t now);
