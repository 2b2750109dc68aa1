#include "SiteNames.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <locale.h>

namespace {

// C.UTF-8 knows every letter's case; the user's locale plays no part.
locale_t CaseLocale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

}  // namespace

wxString FoldedName(const wxString& name)
{
    const locale_t locale = CaseLocale();
    wxString folded;
    folded.reserve(name.length());
    for (const wxUniChar c : name) {
        const auto code = static_cast<wint_t>(c.GetValue());
        folded += static_cast<wxChar>(locale != static_cast<locale_t>(0) ? towlower_l(code, locale)
                                                                         : towlower(code));
    }
    return folded;
}

std::vector<wxString> SiteNames(const std::vector<SiteRecord>& sites, const wxString& filter)
{
    const wxString wanted = FoldedName(filter);
    std::vector<wxString> names;
    for (const auto& site : sites) {
        if (!site.WebSite.empty() && FoldedName(site.WebSite).find(wanted) != wxString::npos) {
            names.push_back(site.WebSite);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

SiteMatch FindSite(const std::vector<SiteRecord>& sites, const wxString& name)
{
    SiteMatch match;
    if (name.empty()) {
        return match;
    }
    for (const auto& site : sites) {
        if (site.WebSite == name) {
            match.Outcome = SiteMatch::Status::Found;
            match.Site = &site;
            return match;
        }
    }
    const wxString folded = FoldedName(name);
    for (const auto& site : sites) {
        if (FoldedName(site.WebSite) != folded) {
            continue;
        }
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
