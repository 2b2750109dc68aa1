/*
 * Turns a parsed data file into parallel lists sorted by site name, and merges a file's login ids
 * into the working database. ReferenceFromParsed passes an empty or refused file on as a verdict
 * and reason only, and moves the texts of a good one instead of copying them. MergeLoginIds works
 * out the full list in memory before it writes anything.
 */
#include "ReferenceLoader.h"

#include "Savepoint.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

// The lists are parallel: one index means the same site in each. They must be cleared together,
// and a list added later belongs here as well.
void ReferenceLists::Clear()
{
    RefNames.clear();
    RefTimeStamps.clear();
    RefUrls.clear();
    RefUserIds.clear();
    RefPasswords.clear();
    RefAdditionalData.clear();
    RefAccessCounts.clear();
    RefVersions.clear();
}

ReferenceFile ParseReferenceFile(const DataFileText& text)
{
    return ReferenceFromParsed(ParseDataFileText(text));
}

ReferenceFile ReferenceFromParsed(ParsedDataFile parsed)
{
    ReferenceFile result;
    if (parsed.Verdict == DataFileVerdict::Empty) {
        result.Verdict = ReferenceVerdict::Empty;
        result.Reason = parsed.Reason;
        return result;
    }
    // Damaged, another key's or a newer layout: nothing of it is taken.
    if (parsed.Verdict != DataFileVerdict::Ok) {
        result.Verdict = ReferenceVerdict::Refused;
        result.Reason = parsed.Reason;
        return result;
    }
    result.ApplicationPassword = parsed.Header.ApplicationPassword;
    result.LoginIds = std::move(parsed.Header.LoginIds);

    // One sort of the whole list; a stable one keeps exact duplicates in file order.
    std::vector<SiteRecord>& sites = parsed.Sites;
    // Indices are sorted rather than records, which saves moving whole sites about. Sites without
    // a name are left out here.
    std::vector<std::size_t> order;
    order.reserve(sites.size());
    for (std::size_t i = 0; i < sites.size(); ++i) {
        if (!sites[i].WebSite.empty()) {
            order.push_back(i);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&sites](std::size_t a, std::size_t b) {
        return sites[a].WebSite.compare(sites[b].WebSite) < 0;
    });
    ReferenceLists& lists = result.Lists;
    for (auto* list : {&lists.RefNames, &lists.RefTimeStamps, &lists.RefUrls, &lists.RefUserIds,
                       &lists.RefPasswords, &lists.RefAdditionalData, &lists.RefVersions}) {
        list->reserve(order.size());
    }
    lists.RefAccessCounts.reserve(order.size());
    // Moving empties the records, so it has to wait until the sort, which compares their names, is
    // done. Each pass appends to all eight lists, which keeps them parallel.
    for (const std::size_t i : order) {
        SiteRecord& site = sites[i];
        lists.RefNames.push_back(std::move(site.WebSite));
        lists.RefTimeStamps.push_back(std::move(site.TimeStamp));
        lists.RefUrls.push_back(std::move(site.SiteUrl));
        lists.RefUserIds.push_back(std::move(site.UserId));
        lists.RefPasswords.push_back(std::move(site.UserPassword));
        lists.RefAdditionalData.push_back(std::move(site.AdditionalData));
        lists.RefAccessCounts.push_back(site.AccessCount);
        lists.RefVersions.push_back(std::move(site.Version));
    }
    return result;
}

std::optional<std::vector<wxString>> MergeLoginIds(WorkingDatabase& db,
                                                   const std::vector<wxString>& incoming)
{
    std::vector<wxString> known = db.LoginIds();
    // Marks where the new ids begin. With a and c known and b, c, b incoming, known becomes a, c,
    // b; only index 2 is inserted, and a, b, c is returned.
    const std::size_t local = known.size();
    std::unordered_set<wxString> seen(known.begin(), known.end());
    for (const auto& id : incoming) {
        if (seen.insert(id).second) {
            known.push_back(id);
        }
    }
    // More would make every later save fail.
    if (known.size() > MaxLoginIds) {
        return std::nullopt;
    }
    Savepoint savepoint(db, "login_ids");
    for (std::size_t i = local; i < known.size(); ++i) {
        db.AddLoginId(known[i]);
    }
    savepoint.Release();
    // Sorting must follow the inserts, as it mixes the new ids with the old and the index kept in
    // local loses its meaning.
    std::sort(known.begin(), known.end());
    return known;
}
