/*
 * Merges a reference list of sites into the local ones. PlanMerge compares the two lists by folded
 * name and change moment without touching the database, and gives the Add and Modify steps
 * together with the names to report. ApplyMerge then carries out those steps in order under one
 * savepoint. A step holds an index into the reference lists, so both calls need the same,
 * unchanged ReferenceLists. RemoveSites is separate and deletes sites by name, each under its own
 * savepoint.
 */
#include "Merge.h"

#include "Savepoint.h"
#include "SiteMerge.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

// A hash of SiteMerge::NameKey(name), without building the key.
std::uint64_t KeyHash(const wxString& name)
{
    // Characters are folded as in SameKey; were the two to differ, names that count as equal could
    // start at different slots and be missed. The multiplication may overflow, which for unsigned
    // numbers simply wraps.
    std::uint64_t hash = 14695981039346656037ull;
    for (const wxUniChar c : name) {
        hash = (hash ^ static_cast<std::uint64_t>(FoldCharacter(c).GetValue())) * 1099511628211ull;
    }
    return hash;
}

bool SameKey(const wxString& a, const wxString& b)
{
    // Folding goes character by character, so keys of unequal length can't match. The loop below
    // relies on this test too, as it checks only a's end.
    if (a.length() != b.length()) {
        return false;
    }
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (FoldCharacter(*i) != FoldCharacter(*j)) {
            return false;
        }
    }
    return true;
}

// Each site as this run leaves it, pointing at the callers' texts: its row
// name and its stamp now.
struct Current {
    // The texts belong to PlanMerge's arguments and must outlive the table. TimeStamp is pointed
    // at the reference's text once a later change wins.
    const wxString* Name;
    const wxString* TimeStamp;
    bool InReference;
    wxString Moment;  // the change moment, empty where unknown
};

// The sites by name ignoring case, in one flat table: no key is copied.
class SitesByKey {
public:
    explicit SitesByKey(std::size_t capacity)
    {
        // The size is a power of two, at least twice the capacity: for 20 sites it goes 16, 32,
        // 64. The mask in Locate needs the power of two, and the free half guarantees that its
        // search ends.
        std::size_t size = 16;
        while (size < capacity * 2) {
            size *= 2;
        }
        Slots.assign(size, Slot{});
        Entries.reserve(capacity);
    }

    // The site of name's key, or nullptr.
    Current* Find(const wxString& name) { return Locate(name, KeyHash(name)).first; }

    // Adds a site unless its key is there; gives the site of the key and
    // whether it was added.
    std::pair<Current*, bool> Add(const Current& site)
    {
        const std::uint64_t hash = KeyHash(*site.Name);
        auto [found, slot] = Locate(*site.Name, hash);
        if (found != nullptr) {
            return {found, false};
        }
        // Pushed first, so that the new size is the entry's 1-based number. No more than the
        // capacity may be added, since a reallocation would leave earlier Current pointers
        // dangling.
        Entries.push_back(site);
        *slot = Slot{hash, Entries.size()};
        return {&Entries.back(), true};
    }

private:
    struct Slot {
        std::uint64_t Hash = 0;
        std::size_t Entry = 0;  // 1-based; 0 for a free slot
    };

    std::pair<Current*, Slot*> Locate(const wxString& name, std::uint64_t hash)
    {
        const std::size_t mask = Slots.size() - 1;
        // Probes slot by slot and wraps at the end: with 16 slots, hash 31 starts at slot 15 and
        // goes on at 0. Nothing is ever removed, so a free slot proves the key absent and is where
        // it belongs.
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = Slots[i];
            if (slot.Entry == 0) {
                return {nullptr, &slot};
            }
            Current& entry = Entries[slot.Entry - 1];
            if (slot.Hash == hash && SameKey(*entry.Name, name)) {
                return {&entry, &slot};
            }
        }
    }

    std::vector<Slot> Slots;
    std::vector<Current> Entries;  // reserved up front: pointers into it stay valid
};

}  // namespace

MergePlan PlanMerge(const std::vector<wxString>& siteNames,
                    const std::vector<wxString>& siteTimeStamps, const ReferenceLists& reference,
                    const std::vector<wxString>& siteMoments)
{
    MergePlan plan;
    // A name without a time stamp beside it is left out.
    const std::size_t localCount = std::min(siteNames.size(), siteTimeStamps.size());
    const std::size_t refCount = reference.Size();

    // Room for both lists, as each reference site may turn out to be new.
    SitesByKey current(localCount + refCount);
    for (std::size_t i = 0; i < localCount; ++i) {
        current.Add({&siteNames[i], &siteTimeStamps[i], false,
                     i < siteMoments.size() ? siteMoments[i] : wxString()});
    }
    for (const auto& name : reference.RefNames) {
        if (Current* found = current.Find(name)) {
            found->InReference = true;
        }
    }
    for (std::size_t i = 0; i < localCount; ++i) {
        // Find can't give nullptr here, since the first loop entered the key of each local name.
        if (!current.Find(siteNames[i])->InReference) {
            plan.LocalOnlySites.push_back(siteNames[i]);
        }
    }

    for (std::size_t n = 0; n < refCount; ++n) {
        const wxString& name = reference.RefNames[n];
        const wxString& stamp = reference.RefTimeStamps[n];
        const wxString moment = n < reference.RefVersions.size()
                                    ? SiteVersion::LatestIn(reference.RefVersions[n])
                                    : wxString();
        // Added sites join the table, so a reference that repeats a name is compared with itself.
        // With "Mail" at 0 and a later "MAIL" at 3, the plan adds 0 and then modifies the row
        // "Mail" from 3.
        const auto [site, added] = current.Add({&name, &stamp, true, moment});
        if (added) {
            plan.Steps.push_back({MergeStep::Kind::Add, n, name});
            plan.AddedSites.push_back(name);
        } else if (SiteMerge::IsLaterChange(moment, stamp, site->Moment, *site->TimeStamp)) {
            // The winner's stamp and moment replace the old ones, so a further entry of the same
            // name must be later than this one. The step keeps the row's own spelling, which the
            // UPDATE looks for, while the report list takes the reference's.
            site->TimeStamp = &stamp;
            site->Moment = moment;
            plan.Steps.push_back({MergeStep::Kind::Modify, n, *site->Name});
            plan.ModifiedSites.push_back(name);
        }
    }
    return plan;
}

ApplyOutcome ApplyMerge(WorkingDatabase& db, const ReferenceLists& reference, const MergePlan& plan)
{
    ApplyOutcome outcome;
    // The step in hand, so that a failure can name its site. It is null while the statements are
    // prepared and again during Release, when no single site is to blame.
    const MergeStep* step = nullptr;
    try {
        Savepoint savepoint(db, "merge");
        wxSQLite3Database& connection = db.Connection();
        wxSQLite3Statement insert = connection.PrepareStatement(
            "INSERT INTO Sites (WebSite, SiteUrl, UserId, UserPassword, TimeStamp, "
            "AdditionalData, AccessCount, Version) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        // AccessCount is left out, so a modified site keeps its local count; an added one takes
        // the reference's.
        wxSQLite3Statement update = connection.PrepareStatement(
            "UPDATE Sites SET SiteUrl = ?1, UserId = ?2, UserPassword = ?3, TimeStamp = ?4, "
            "AdditionalData = ?5, Version = ?6 WHERE WebSite = ?7");
        const auto versionOf = [&reference](std::size_t n) {
            return n < reference.RefVersions.size() ? reference.RefVersions[n] : wxString();
        };
        for (const MergeStep& s : plan.Steps) {
            step = &s;
            const std::size_t n = s.Reference;
            if (s.Action == MergeStep::Kind::Add) {
                // SQLite takes new bindings on a statement that has run only after a reset.
                insert.Reset();
                insert.Bind(1, reference.RefNames[n]);
                insert.Bind(2, reference.RefUrls[n]);
                insert.Bind(3, reference.RefUserIds[n]);
                insert.Bind(4, reference.RefPasswords[n]);
                insert.Bind(5, reference.RefTimeStamps[n]);
                insert.Bind(6, reference.RefAdditionalData[n]);
                insert.Bind(7, wxString::Format("%ld", reference.RefAccessCounts[n]));
                insert.Bind(8, versionOf(n));
                insert.ExecuteUpdate();
            } else {
                update.Reset();
                update.Bind(1, reference.RefUrls[n]);
                update.Bind(2, reference.RefUserIds[n]);
                update.Bind(3, reference.RefPasswords[n]);
                update.Bind(4, reference.RefTimeStamps[n]);
                update.Bind(5, reference.RefAdditionalData[n]);
                SiteVersion version;
                SiteVersion incoming;
                // Read at this moment and not when planning, so a row that an earlier step added
                // or changed gives the version just written. That version is joined with the
                // reference's instead of being overwritten by it.
                if (const auto local = db.ReadSite(s.LocalName)) {
                    SiteVersion::Parse(local->Version, version);
                }
                SiteVersion::Parse(versionOf(n), incoming);
                version.Join(incoming);
                update.Bind(6, version.Text());
                update.Bind(7, s.LocalName);
                update.ExecuteUpdate();
            }
        }
        step = nullptr;
        savepoint.Release();
    } catch (const wxSQLite3Exception&) {
        outcome.Applied = false;
        if (step != nullptr) {
            outcome.FailedSite = reference.RefNames[step->Reference];
        }
    }
    return outcome;
}

RemovalOutcome RemoveSites(WorkingDatabase& db, const std::vector<wxString>& names)
{
    RemovalOutcome outcome;
    for (const wxString& name : names) {
        try {
            // Inside the run's transaction, which the report's Cancel rolls back.
            Savepoint deletion(db, "report_deletion");
            db.RemoveSite(name);
            deletion.Release();
        } catch (const wxSQLite3Exception&) {
            outcome.Failed = true;
            // Stops at the first failure: if the second of three names throws, Removed is 1,
            // Failed is true and the third isn't tried.
            break;
        }
        ++outcome.Removed;
    }
    return outcome;
}
