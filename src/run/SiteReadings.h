#pragma once

#include "SiteFinder.h"
#include "SiteNameSet.h"
#include "WorkingDatabase.h"

#include <cstdint>
#include <optional>

// What the window reads from the sites to find them and to tell a taken
// name, read again once the database's content revision has moved: no write
// can leave them stale, and a click that counts a use leaves them as they are.
class SiteReadings {
public:
    explicit SiteReadings(WorkingDatabase& db) : Db(db) {}

    // Whether the finder holds the sites as the database does now.
    bool FinderCurrent() const { return Current(FinderRevision); }
    // The finder, read again first when the sites changed. Throws
    // wxSQLite3Exception when they cannot be read.
    SiteFinder& CurrentFinder();
    // The finder as last read: a find under way goes on in what it gave.
    SiteFinder& Finder() { return Found; }
    // A finder built from the records the database held at revision (a
    // load's, built beside their insertion); read again if it moved since.
    void TakeFinder(SiteFinder finder, std::uint64_t revision);

    // Every site's name, read again first when the sites changed. Throws
    // wxSQLite3Exception when they cannot be read.
    SiteNameSet& TakenNames();

private:
    bool Current(const std::optional<std::uint64_t>& revision) const
    {
        return revision && *revision == Db.ContentRevision();
    }

    WorkingDatabase& Db;
    SiteFinder Found;
    std::optional<std::uint64_t> FinderRevision;
    SiteNameSet Names;
    std::optional<std::uint64_t> NamesRevision;
};
