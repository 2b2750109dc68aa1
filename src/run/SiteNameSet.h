#pragma once

#include <wx/string.h>

#include <unordered_map>
#include <vector>

// The names of every site, letter case folded as FoldName folds it, with how
// many sites bear each: whether a name is taken is one look-up, whatever the
// number of sites.
class SiteNameSet {
public:
    SiteNameSet() = default;
    explicit SiteNameSet(const std::vector<wxString>& names);

    void Add(const wxString& name);
    void Remove(const wxString& name);
    // Whether a site bears name, apart from letter case. A nameless site
    // holds no name.
    bool Holds(const wxString& name) const;

private:
    std::unordered_map<wxString, unsigned> Counts;
};
