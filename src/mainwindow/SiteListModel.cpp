/*
 * Turns sites and their access counts into the lines of the site list. Each form of BuildSiteList
 * leaves out empty names and the end marker, and sorts the rest by name. When there are more sites
 * than visible lines, it also puts the most used ones in a block on top, followed by a separator.
 * Rows must arrive most used first, while records and outlines may come in any order and share
 * BuildFromListed. The last two functions shorten a line for display and word the window title.
 */
#include "SiteListModel.h"

#include "Records.h"

#include <algorithm>

SiteListContent BuildSiteList(const std::vector<std::pair<wxString, long>>& rows, int visibleLines)
{
    SiteListContent list;
    // Sorted as pointers: wxString is copied, not moved, so each name is copied once.
    std::vector<const std::pair<wxString, long>*> listed;
    listed.reserve(rows.size());
    for (const auto& row : rows) {
        if (row.first.empty() || row.first == Markers::EndMarker) {
            continue;
        }
        listed.push_back(&row);
    }

    // With 30 visible lines, 30 sites give a plain list and 31 ask for the top block and the
    // letters. The letters are shown even if no site was used often enough for the block.
    if (visibleLines < static_cast<long>(listed.size())) {
        // Takes the first rows as the most used, so this must run before listed is sorted by name
        // below. A row at or under TopSiteMinAccess is passed over, and no later row takes its
        // place.
        for (std::size_t i = 0; i < TopSiteLimit && i < listed.size(); ++i) {
            if (listed[i]->second > TopSiteMinAccess) {
                list.TopSites.push_back(listed[i]->first);
            }
        }
        list.TopSiteCount = static_cast<int>(list.TopSites.size());
        // The counts decide which sites are in the block; within it they stand by name.
        std::sort(list.TopSites.begin(), list.TopSites.end());
        list.ShowLetters = true;
    }

    std::sort(listed.begin(), listed.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    list.SiteNames.reserve(listed.size());
    for (const auto* row : listed) {
        list.SiteNames.push_back(row->first);
    }
    list.Lines.reserve(list.TopSites.size() + 1 + list.SiteNames.size());
    if (!list.TopSites.empty()) {
        // The top sites are repeated, not moved: with A, B and C listed and C used most, the lines
        // are C, the separator, A, B, C.
        list.Lines = list.TopSites;
        list.Lines.push_back(SiteListSeparator);
    }
    list.Lines.insert(list.Lines.end(), list.SiteNames.begin(), list.SiteNames.end());
    return list;
}

namespace {

// Borrows the name from the caller's records or outline, which must stay unchanged until the list
// is built. Sorting then swaps small entries instead of strings.
struct ListedSite {
    const wxString* Name;
    long AccessCount;
};

// The list of sites in any order; quickest in name order.
SiteListContent BuildFromListed(std::vector<ListedSite>& listed, int visibleLines)
{
    SiteListContent list;
    const auto byName = [](const ListedSite& a, const ListedSite& b) { return *a.Name < *b.Name; };
    // Input already in order costs a single pass here and no sort.
    if (!std::is_sorted(listed.begin(), listed.end(), byName)) {
        std::sort(listed.begin(), listed.end(), byName);
    }

    if (visibleLines < static_cast<long>(listed.size())) {
        // The most used first, ties by name, as the rows of the other overload.
        std::vector<ListedSite> frequent;
        for (const ListedSite& site : listed) {
            if (site.AccessCount > TopSiteMinAccess) {
                frequent.push_back(site);
            }
        }
        // Low counts are already gone, so the limit applies to sites that qualify. Only that many
        // are put in order before the remainder is cut off.
        const std::size_t count = std::min(TopSiteLimit, frequent.size());
        std::partial_sort(frequent.begin(), frequent.begin() + count, frequent.end(),
                          [](const ListedSite& a, const ListedSite& b) {
                              // Counts of 9 for B, 9 for A and 12 for C give C, A, B. The tie rule
                              // makes the choice at the limit independent of the input order.
                              if (a.AccessCount != b.AccessCount) {
                                  return a.AccessCount > b.AccessCount;
                              }
                              return *a.Name < *b.Name;
                          });
        frequent.resize(count);
        std::sort(frequent.begin(), frequent.end(), byName);
        for (const ListedSite& site : frequent) {
            list.TopSites.push_back(*site.Name);
        }
        list.TopSiteCount = static_cast<int>(list.TopSites.size());
        list.ShowLetters = true;
    }

    list.SiteNames.reserve(listed.size());
    list.Lines.reserve(list.TopSites.size() + 1 + listed.size());
    if (!list.TopSites.empty()) {
        list.Lines.insert(list.Lines.end(), list.TopSites.begin(), list.TopSites.end());
        list.Lines.push_back(SiteListSeparator);
    }
    for (const ListedSite& site : listed) {
        list.SiteNames.push_back(*site.Name);
        list.Lines.push_back(*site.Name);
    }
    return list;
}

bool Listed(const wxString& name)
{
    return !name.empty() && name != Markers::EndMarker;
}

}  // namespace

SiteListContent BuildSiteList(const std::vector<SiteRecord>& sites, int visibleLines)
{
    std::vector<ListedSite> listed;
    listed.reserve(sites.size());
    for (const auto& site : sites) {
        if (Listed(site.WebSite)) {
            listed.push_back({&site.WebSite, site.AccessCount});
        }
    }
    return BuildFromListed(listed, visibleLines);
}

SiteListContent BuildSiteList(const SiteOutline& outline, int visibleLines)
{
    std::vector<ListedSite> listed;
    listed.reserve(outline.Names.size());
    for (std::size_t i = 0; i < outline.Names.size(); ++i) {
        if (Listed(outline.Names[i])) {
            // Names and AccessCounts run in parallel: entry i of both belongs to one site, so
            // AccessCounts needs at least as many entries as Names.
            listed.push_back({&outline.Names[i], outline.AccessCounts[i]});
        }
    }
    return BuildFromListed(listed, visibleLines);
}

wxString ShownLine(const wxString& line)
{
    if (line.length() <= MaxShownLength) {
        return line;
    }
    // One character makes room for the ellipsis, so a shortened line has exactly MaxShownLength
    // characters. A line of just that length is returned whole above.
    return line.Left(MaxShownLength - 1) + wxUniChar(0x2026);
}

wxString SiteListTitle(const wxString& versionText, unsigned lines)
{
    return wxString::Format("Clavorium %s (%u %s)", versionText, lines,
                            lines > 1 ? "Items" : "Item");
}
