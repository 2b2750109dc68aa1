#pragma once

#include "Moments.h"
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

// Whether an incoming copy of a site changed later than the kept one: by their
// change moments where both carry one, so that merely using a site never
// beats changing it; by their time stamps otherwise.
inline bool IsLaterChange(const wxString& incomingMoment, const wxString& incomingStamp,
                          const wxString& keptMoment, const wxString& keptStamp)
{
    if (!incomingMoment.empty() && !keptMoment.empty()) {
        return incomingMoment.compare(keptMoment) > 0;
    }
    return IsLater(incomingStamp, keptStamp);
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
    return IsLaterChange(SiteVersion::LatestIn(incoming.Version), incoming.TimeStamp,
                         SiteVersion::LatestIn(kept->Version), kept->TimeStamp)
               ? Action::Replace
               : Action::Keep;
}

// Whether an incoming site would change nothing the user sees in the kept one.
inline bool SameContent(const SiteRecord& kept, const SiteRecord& incoming)
{
    return kept.SiteUrl == incoming.SiteUrl && kept.UserId == incoming.UserId &&
           kept.UserPassword == incoming.UserPassword &&
           kept.AdditionalData == incoming.AdditionalData;
}

}  // namespace SiteMerge
