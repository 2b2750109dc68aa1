/*
 * Judges stored passwords without leaving the machine and puts the results into words.
 * SitesToCheck pairs each named record with the moment its password changed, and CheckPasswords
 * walks those pairs once for the findings that concern a single site, then forms the reuse groups
 * from a map filled on the same walk. The pairs and the map only point into the caller's records,
 * so these must stay alive and unmoved until the check returns. Breached findings are worded and
 * sorted here, but CheckPasswords makes none; the caller merges them in and calls SortFindings
 * again.
 */
#include "CheckUp.h"

#include "Moments.h"

#include <wx/datetime.h>
#include <wx/hashmap.h>
#include <wx/intl.h>

#include <zxcvbn.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

namespace {

// zxcvbn's steps, in bits of entropy: 10^3, 10^6, 10^8 and 10^10 guesses.
constexpr double kStepBits[] = {9.966, 19.932, 26.575, 33.219};

// The fields run from year down to second with fixed widths, so comparing two stamps as text
// compares their moments. The test for old passwords relies on that.
wxString StampOf(const wxDateTime& moment)
{
    return moment.Format("%Y-%m-%dT%H:%M:%S");
}

// Passwords looked up where the sites hold them, so no copy of one is left behind.
struct PasswordHash {
    // Hashes the text pointed at, not the pointer, so equal passwords held by different sites land
    // in one entry.
    std::size_t operator()(const wxString* text) const { return wxStringHash()(*text); }
};
struct SamePassword {
    bool operator()(const wxString* a, const wxString* b) const { return *a == *b; }
};
template <typename Value>
using ByPassword = std::unordered_map<const wxString*, Value, PasswordHash, SamePassword>;

// Ignores case and leading blanks. An empty address, or one without a scheme, does not count as
// unencrypted.
bool IsUnencrypted(const wxString& url)
{
    wxString address = url;
    address.Trim(false);
    return address.Left(7).IsSameAs("http://", false);
}

}  // namespace

// Turns zxcvbn's bits into a step by counting the thresholds reached. With 20 bits, 9.966 and
// 19.932 are passed but 26.575 is not, so the step is 2, SomewhatGuessable.
Strength EstimateStrength(const wxString& password, const std::vector<wxString>& siteWords)
{
    std::vector<std::string> words;
    for (const wxString& word : siteWords) {
        if (!word.empty()) {
            words.emplace_back(word.utf8_str());
        }
    }
    // Pointers are taken only once words is complete, because adding to it could move the strings
    // they point to.
    std::vector<const char*> dictionary;
    for (const std::string& word : words) {
        dictionary.push_back(word.c_str());
    }
    // zxcvbn reads the word list up to a null pointer.
    dictionary.push_back(nullptr);
    std::string text(password.utf8_str());
    const double bits = ZxcvbnMatch(text.c_str(), dictionary.data(), nullptr);
    std::fill(text.begin(), text.end(), '\0');
    int step = 0;
    // The limit of 4 keeps the index inside the table and the result within Strength, whose
    // enumerators must stay in ascending order for the cast below.
    while (step < 4 && bits >= kStepBits[step]) {
        ++step;
    }
    return static_cast<Strength>(step);
}

wxString StrengthWords(Strength strength)
{
    switch (strength) {
        case Strength::TooGuessable:
            return _("too guessable");
        case Strength::VeryGuessable:
            return _("very guessable");
        case Strength::SomewhatGuessable:
            return _("somewhat guessable");
        case Strength::SafelyUnguessable:
            return _("safely unguessable");
        case Strength::VeryUnguessable:
            return _("very unguessable");
    }
    return wxString();
}

bool IsWeak(Strength strength)
{
    return strength <= Strength::SomewhatGuessable;
}

wxString FindingKindWords(FindingKind kind)
{
    switch (kind) {
        case FindingKind::Breached:
            return _("Breached");
        case FindingKind::Weak:
            return _("Weak");
        case FindingKind::Reused:
            return _("Reused");
        case FindingKind::Empty:
            return _("Empty");
        case FindingKind::Unencrypted:
            return _("Not encrypted (http://)");
        case FindingKind::Old:
            return _("Old");
    }
    return wxString();
}

// Reads only the field that belongs to the finding's kind; the others still hold their defaults.
wxString FindingDetail(const Finding& finding)
{
    switch (finding.Kind) {
        case FindingKind::Breached:
            return wxString::Format(_("seen %lld times in breaches"), finding.Seen);
        case FindingKind::Weak:
            return StrengthWords(finding.Estimate);
        case FindingKind::Reused: {
            wxString others;
            for (const wxString& site : finding.SharedWith) {
                others += (others.empty() ? "" : ", ") + site;
            }
            return wxString::Format(_("also used by %s"), others);
        }
        case FindingKind::Empty:
            return _("no password");
        case FindingKind::Unencrypted:
            return _("the address sends the password unencrypted");
        case FindingKind::Old:
            // The first ten characters of a stamp are its date; the time of day is cut off.
            return wxString::Format(_("unchanged since %s"), finding.Since.Left(10));
    }
    return wxString();
}

// The result points into sites, so that vector must outlive it and must not be resized meanwhile.
std::vector<CheckedSite> SitesToCheck(const std::vector<SiteRecord>& sites)
{
    std::vector<CheckedSite> checked;
    checked.reserve(sites.size());
    for (const SiteRecord& site : sites) {
        // A nameless record is no site: the program drops it as it loads.
        if (site.WebSite.empty()) {
            continue;
        }
        // The moment its password was typed; a use moves only the time stamp,
        // and a change to another field leaves the password as old as it was.
        const wxString& typed = site.StampOf(SiteField::Password).Moment;
        // Without a recorded moment for the password, the latest one in the record's version
        // stands in. If that gives nothing either, the optional stays empty and CheckPasswords
        // falls back to the time stamp.
        const wxString changed =
            Moments::ToTimeStamp(typed.empty() ? SiteVersion::LatestIn(site.Version) : typed);
        checked.push_back(
            {&site, changed.empty() ? std::nullopt : std::optional<wxString>(changed)});
    }
    return checked;
}

// An empty or unreadable now is replaced by the current time. The step back is one calendar year,
// not a fixed number of days.
wxString OldBefore(const wxString& now)
{
    wxDateTime moment;
    if (now.empty() || !moment.ParseFormat(now, "%Y-%m-%dT%H:%M:%S")) {
        moment = wxDateTime::Now();
    }
    return StampOf(moment.Subtract(wxDateSpan::Year()));
}

// Group is 0 outside the Reused kind, so those findings go straight on to the comparison by name.
// Findings that tie keep the order they came in.
void SortFindings(std::vector<Finding>& findings)
{
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        if (a.Kind != b.Kind) {
            return a.Kind < b.Kind;
        }
        if (a.Group != b.Group) {
            return a.Group < b.Group;
        }
        return a.Site.CmpNoCase(b.Site) < 0;
    });
}

CheckUpReport CheckPasswords(const std::vector<CheckedSite>& sites, const CheckUpOptions& options)
{
    CheckUpReport report;
    const wxString oldBefore = OldBefore(options.Now);
    // Sites by password, for the reuse groups; an estimate is made once per password.
    ByPassword<std::vector<std::size_t>> byPassword;
    ByPassword<Strength> estimates;
    constexpr std::size_t kProgressEvery = 100;
    for (std::size_t i = 0; i < sites.size(); ++i) {
        // With 250 sites this asks at 0, 100 and 200. A cancelled report returns at once, with
        // partial and unsorted findings.
        if (options.Progress && i % kProgressEvery == 0 && !options.Progress(i, sites.size())) {
            report.Cancelled = true;
            return report;
        }
        const SiteRecord& site = *sites[i].Site;
        if (site.UserPassword.empty()) {
            // Empty passwords never enter the map, so two sites without one are not reported as
            // sharing it.
            report.Findings.push_back(FindingOf(FindingKind::Empty, site.WebSite));
        } else {
            const wxString* key = &site.UserPassword;
            byPassword[key].push_back(i);
            auto known = estimates.find(key);
            if (known == estimates.end()) {
                // The site's own words are not counted here: one estimate per password.
                known = estimates.emplace(key, EstimateStrength(site.UserPassword)).first;
            }
            if (IsWeak(known->second)) {
                Finding weak = FindingOf(FindingKind::Weak, site.WebSite);
                weak.Estimate = known->second;
                report.Findings.push_back(std::move(weak));
            }
        }
        if (IsUnencrypted(site.SiteUrl)) {
            report.Findings.push_back(FindingOf(FindingKind::Unencrypted, site.WebSite));
        }
        const wxString changed = sites[i].PasswordChanged.value_or(site.TimeStamp);
        // The comparison is strict, so a password changed exactly one year ago is not yet old. A
        // site without any stamp is never called old.
        if (!changed.empty() && changed < oldBefore) {
            Finding old = FindingOf(FindingKind::Old, site.WebSite);
            old.Since = changed;
            report.Findings.push_back(std::move(old));
        }
    }
    // Groups numbered in the order of their first site's name, so a report reads the same each
    // time.
    std::vector<std::vector<std::size_t>> groups;
    // The map has no dependable order, so members are sorted within each group first; the sort of
    // the groups then compares their first members.
    for (auto& [password, members] : byPassword) {
        if (members.size() > 1) {
            std::sort(members.begin(), members.end(), [&](std::size_t a, std::size_t b) {
                return sites[a].Site->WebSite.CmpNoCase(sites[b].Site->WebSite) < 0;
            });
            groups.push_back(members);
        }
    }
    std::sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) {
        return sites[a.front()].Site->WebSite.CmpNoCase(sites[b.front()].Site->WebSite) < 0;
    });
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (const std::size_t member : groups[g]) {
            Finding reused = FindingOf(FindingKind::Reused, sites[member].Site->WebSite);
            // Numbers start at 1, as 0 marks a finding without a group.
            reused.Group = static_cast<int>(g) + 1;
            // Each member gets its own finding naming the rest: three sites sharing a password
            // give three findings with two names each.
            for (const std::size_t other : groups[g]) {
                if (other != member) {
                    reused.SharedWith.push_back(sites[other].Site->WebSite);
                }
            }
            report.Findings.push_back(std::move(reused));
        }
    }
    if (options.Progress) {
        // The answer is ignored here, since the work is done and nothing is left to cancel.
        options.Progress(sites.size(), sites.size());
    }
    SortFindings(report.Findings);
    return report;
}
