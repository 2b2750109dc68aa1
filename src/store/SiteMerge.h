#pragma once

#include "NameFolding.h"
#include "Records.h"

#include <wx/string.h>

// The rule by which sites from elsewhere (a reference folder, an imported
// file) meet the sites already kept.
namespace SiteMerge {

// Two names are one site when they are equal apart from letter case; this key
// is equal for exactly those, whatever the locale.
inline wxString NameKey(const wxString& name)
{
    return FoldName(name);
}

// Stamps have a fixed width, so text order is time order.
inline bool IsLater(const wxString& stamp, const wxString& than)
{
    return stamp.compare(than) > 0;
}

enum class Action { Add, Replace, Keep };

// What becomes of an incoming site given the kept site of the same name, if
// any: it is added when there is none, replaces the kept one only when its
// stamp is strictly later, and is kept out otherwise.
inline Action Decide(const SiteRecord* kept, const SiteRecord& incoming)
{
    if (kept == nullptr) {
        return Action::Add;
    }
    return IsLater(incoming.TimeStamp, kept->TimeStamp) ? Action::Replace : Action::Keep;
}

// Whether an incoming site would change nothing the user sees in the kept one.
inline bool SameContent(const SiteRecord& kept, const SiteRecord& incoming)
{
    return kept.SiteUrl == incoming.SiteUrl && kept.UserId == incoming.UserId &&
           kept.UserPassword == incoming.UserPassword &&
           kept.AdditionalData == incoming.AdditionalData;
}

}  // namespace SiteMerge
