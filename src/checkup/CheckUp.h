#pragma once

#include "Records.h"

#include <wx/string.h>

#include <functional>
#include <optional>
#include <vector>

// The check-up of the passwords: what is weak, reused, empty, sent over
// http:// or old. Reads the sites, never changes them, and no text it makes
// holds a password.

// zxcvbn's estimate, from its entropy, in its own five steps.
enum class Strength {
    TooGuessable,
    VeryGuessable,
    SomewhatGuessable,
    SafelyUnguessable,
    VeryUnguessable
};

// siteWords (the site's name, its login id) count as guessed words.
Strength EstimateStrength(const wxString& password, const std::vector<wxString>& siteWords = {});
wxString StrengthWords(Strength strength);  // translated
bool IsWeak(Strength strength);

// What a finding is about, most serious first.
enum class FindingKind { Breached, Weak, Reused, Empty, Unencrypted, Old };
wxString FindingKindWords(FindingKind kind);  // translated

struct Finding {
    FindingKind Kind = FindingKind::Weak;
    wxString Site;
    Strength Estimate = Strength::TooGuessable;  // for Weak
    int Group = 0;                               // for Reused: sites of one group share it
    std::vector<wxString> SharedWith;            // for Reused: the other sites of the group
    wxString Since;                              // for Old: the moment it was last changed
    long long Seen = 0;                          // for Breached: how often it was seen
};

inline Finding FindingOf(FindingKind kind, const wxString& site)
{
    Finding finding;
    finding.Kind = kind;
    finding.Site = site;
    return finding;
}

// What a finding says beyond its kind and site, translated; no password.
wxString FindingDetail(const Finding& finding);

// A site to check, and the moment its password last changed when the file
// records one; otherwise its time stamp stands for it.
struct CheckedSite {
    const SiteRecord* Site = nullptr;
    std::optional<wxString> PasswordChanged;
};

// The sites as the check-up takes them, nameless records left out. The one
// place where a file's own change moment of each password is to be passed in.
std::vector<CheckedSite> SitesToCheck(const std::vector<SiteRecord>& sites);

struct CheckUpOptions {
    wxString Now;  // a site stamp; the current local time when empty
    // Called now and then with the number of sites done; false cancels.
    std::function<bool(std::size_t done, std::size_t total)> Progress;
};

struct CheckUpReport {
    std::vector<Finding> Findings;  // most serious first, then by site
    bool Cancelled = false;
};

CheckUpReport CheckPasswords(const std::vector<CheckedSite>& sites,
                             const CheckUpOptions& options = {});

// Puts findings in their order: by kind, then by reuse group, then by site.
void SortFindings(std::vector<Finding>& findings);

// The stamp one year before now (a site stamp), under which a password is old.
wxString OldBefore(const wxString& now);
