/*
 * Keeps a finder and a set of names, each beside the content revision it was read at, and reads
 * either again only when it is asked for and that revision has moved.
 */
#include "SiteReadings.h"

#include <utility>
#include <vector>

SiteFinder& SiteReadings::CurrentFinder()
{
    if (!FinderCurrent()) {
        // Taken before the read: a write while reading would be in what was read.
        const std::uint64_t revision = Db.ContentRevision();
        Found.SetSites(Db.SitesForFinding());
        // Set only after the read: if that throws, the old revision stays and the next call tries
        // again.
        FinderRevision = revision;
    }
    return Found;
}

void SiteReadings::TakeFinder(SiteFinder finder, std::uint64_t revision)
{
    Found = std::move(finder);
    FinderRevision = revision;
}

SiteNameSet& SiteReadings::TakenNames()
{
    if (!Current(NamesRevision)) {
        const std::uint64_t revision = Db.ContentRevision();
        std::vector<wxString> names;
        for (auto& site : Db.SitesForComparison()) {
            names.push_back(std::move(site.first));
        }
        Names = SiteNameSet(names);
        NamesRevision = revision;
    }
    return Names;
}
