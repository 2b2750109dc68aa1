/*
 * Counts the sites under each folded name, so a name two sites share stays taken until both are
 * removed.
 */
#include "SiteNameSet.h"

#include "NameFolding.h"

SiteNameSet::SiteNameSet(const std::vector<wxString>& names)
{
    Counts.reserve(names.size());
    for (const wxString& name : names) {
        Add(name);
    }
}

void SiteNameSet::Add(const wxString& name)
{
    if (!name.empty()) {
        ++Counts[FoldName(name)];
    }
}

void SiteNameSet::Remove(const wxString& name)
{
    const auto found = Counts.find(FoldName(name));
    // At a count of 2 one removal leaves 1; an unknown name changes nothing.
    if (found != Counts.end() && --found->second == 0) {
        Counts.erase(found);
    }
}

bool SiteNameSet::Holds(const wxString& name) const
{
    return !name.empty() && Counts.count(FoldName(name)) > 0;
}
