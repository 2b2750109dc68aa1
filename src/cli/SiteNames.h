#pragma once

#include "Records.h"

#include <wx/string.h>

#include <vector>

// The site names, sorted as the export sorts them, that hold filter ignoring
// case as the program does, whatever the locale; all of them for an empty filter. Nameless records
// are left out.
std::vector<wxString> SiteNames(const std::vector<SiteRecord>& sites, const wxString& filter);

// The site a name given on the command line means: the one of exactly that
// name, else the only one of that name ignoring case.
struct SiteMatch {
    enum class Status { Found, None, Several };
    Status Outcome = Status::None;
    const SiteRecord* Site = nullptr;
};
SiteMatch FindSite(const std::vector<SiteRecord>& sites, const wxString& name);
