#pragma once

#include "ReferenceLoader.h"
#include "WorkingDatabase.h"

#include <cstddef>
#include <vector>

// One change a synchronisation makes to the working database.
struct MergeStep {
    enum class Kind { Add, Modify };
    Kind Action = Kind::Add;
    std::size_t Reference = 0;  // index into the reference lists
    wxString LocalName;         // the row a modification overwrites
};

// What a synchronisation does: the steps in reference order and the names the
// report lists.
struct MergePlan {
    std::vector<MergeStep> Steps;
    std::vector<wxString> AddedSites;      // reference names, in order
    std::vector<wxString> ModifiedSites;   // reference names, in order
    std::vector<wxString> LocalOnlySites;  // local names, in local order
};

// Compares the local sites (parallel names and time stamps) with the
// reference: a reference site missing locally is added; one present is
// modified when its stamp is strictly later; a local site the reference lacks
// is local-only. Names match ignoring case, the first local match wins and
// keeps its name. A reference name that matches one met earlier in the
// reference compares with that site as the run left it. Time proportional to
// the number of sites.
// siteMoments, when given, holds the change moment of each local site; sites
// compare by change moments wherever both carry one.
MergePlan PlanMerge(const std::vector<wxString>& siteNames,
                    const std::vector<wxString>& siteTimeStamps, const ReferenceLists& reference,
                    const std::vector<wxString>& siteMoments = {});

struct ApplyOutcome {
    bool Applied = true;
    wxString FailedSite;  // the reference name whose statement failed
};

// Runs every step of plan as one unit: a failing statement undoes all of them.
// An added site takes the reference's access count and history; a modified one
// keeps its own count and name, and has seen both histories.
ApplyOutcome ApplyMerge(WorkingDatabase& db, const ReferenceLists& reference,
                        const MergePlan& plan);

// Removes the named sites in order, each on its own, as the report's Delete
// does with the local-only sites ticked; the first that fails stops it, and the
// ones before it stay removed. Returns how many were removed.
struct RemovalOutcome {
    std::size_t Removed = 0;
    bool Failed = false;
};
RemovalOutcome RemoveSites(WorkingDatabase& db, const std::vector<wxString>& names);
