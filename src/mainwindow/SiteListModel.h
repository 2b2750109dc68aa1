#pragma once

#include "DataFile.h"
#include "Records.h"

#include <wx/string.h>

#include <utility>
#include <vector>

// What the site list shows, built from the sites in descending access order.
struct SiteListContent {
    std::vector<wxString> Lines;      // section, separator, then every name
    std::vector<wxString> SiteNames;  // every listed name, ascending
    std::vector<wxString> TopSites;   // the frequent-sites section, ascending
    int TopSiteCount = 0;
    bool ShowLetters = false;  // the list is longer than the window shows
};

inline const wxString SiteListSeparator = "------------------";
constexpr std::size_t TopSiteLimit = 12;
constexpr long TopSiteMinAccess = 10;

// rows: (name, access count) by access count descending, then name ascending.
SiteListContent BuildSiteList(const std::vector<std::pair<wxString, long>>& rows, int visibleLines);
// The same list from the records of a file, in any order; quickest in name
// order, the order files are written in.
SiteListContent BuildSiteList(const std::vector<SiteRecord>& sites, int visibleLines);
// The same list from the names read ahead of a file's records.
SiteListContent BuildSiteList(const SiteOutline& outline, int visibleLines);

// What the list shows of a line: a long one cut, ending in an ellipsis. The
// view ellipsizes again to its width; this only bounds the text it lays out.
constexpr std::size_t MaxShownLength = 200;
wxString ShownLine(const wxString& line);

// "Clavorium <version> (<lines> Items|Item)".
wxString SiteListTitle(const wxString& versionText, unsigned lines);
