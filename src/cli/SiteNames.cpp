/*
 * Lists site names by a filter and resolves a given name to one record, ignoring case by comparing
 * what FoldName returns. FindSite's result points into the caller's vector, which must outlive it
 * unchanged.
 */
#include "SiteNames.h"

#include "NameFolding.h"

#include <algorithm>

std::vector<wxString> SiteNames(const std::vector<SiteRecord>& sites, const wxString& filter)
{
    const wxString wanted = FoldName(filter);
    std::vector<wxString> names;
    names.reserve(sites.size());
    for (const auto& site : sites) {
        // Every name holds the empty text: no need to fold a hundred thousand.
        if (!site.WebSite.empty() &&
            (wanted.empty() || FoldName(site.WebSite).find(wanted) != wxString::npos)) {
            names.push_back(site.WebSite);
        }
    }
    // The program writes its sites in name order: sorted already, mostly.
    if (!std::is_sorted(names.begin(), names.end())) {
        std::sort(names.begin(), names.end());
    }
    return names;
}

SiteMatch FindSite(const std::vector<SiteRecord>& sites, const wxString& name)
{
    SiteMatch match;
    // Otherwise an empty name would match a nameless record.
    if (name.empty()) {
        return match;
    }
    // A pass of its own, so that an exact name later in the list beats an earlier one differing in
    // case. With "BANK" and "Bank" stored, "Bank" finds the second and "bank" gives Several.
    for (const auto& site : sites) {
        if (site.WebSite == name) {
            match.Outcome = SiteMatch::Status::Found;
            match.Site = &site;
            return match;
        }
    }
    const wxString folded = FoldName(name);
    for (const auto& site : sites) {
        if (FoldName(site.WebSite) != folded) {
            continue;
        }
        // Site is set only by an earlier match in this loop, so this is the second one.
        if (match.Site != nullptr) {
            match.Outcome = SiteMatch::Status::Several;
            match.Site = nullptr;
            return match;
        }
        match.Outcome = SiteMatch::Status::Found;
        match.Site = &site;
    }
    return match;
}
