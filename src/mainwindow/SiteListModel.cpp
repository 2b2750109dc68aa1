#include "SiteListModel.h"

#include "Records.h"

#include <algorithm>

SiteListContent BuildSiteList(const std::vector<std::pair<wxString, long>>& rows, int visibleLines)
{
    SiteListContent list;
    list.SiteNames.reserve(rows.size());
    std::vector<long> accessCounts;
    accessCounts.reserve(rows.size());
    for (const auto& [name, count] : rows) {
        if (name.empty() || name == Markers::EndMarker) {
            continue;
        }
        list.SiteNames.push_back(name);
        accessCounts.push_back(count);
    }

    if (visibleLines < static_cast<long>(list.SiteNames.size())) {
        for (std::size_t i = 0; i < TopSiteLimit && i < accessCounts.size(); ++i) {
            if (accessCounts[i] > TopSiteMinAccess) {
                list.TopSites.push_back(list.SiteNames[i]);
            }
        }
        list.TopSiteCount = static_cast<int>(list.TopSites.size());
        std::sort(list.TopSites.begin(), list.TopSites.end());
        list.ShowLetters = true;
    }

    std::sort(list.SiteNames.begin(), list.SiteNames.end());
    list.Lines.reserve(list.TopSites.size() + 1 + list.SiteNames.size());
    if (!list.TopSites.empty()) {
        list.Lines = list.TopSites;
        list.Lines.push_back(SiteListSeparator);
    }
    list.Lines.insert(list.Lines.end(), list.SiteNames.begin(), list.SiteNames.end());
    return list;
}

wxString SiteListTitle(const wxString& versionText, unsigned lines)
{
    return wxString::Format("Clavorium %s (%u %s)", versionText, lines,
                            lines > 1 ? "Items" : "Item");
}
