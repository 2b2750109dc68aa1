#include "SnapshotMerge.h"

#include "Moments.h"
#include "NameFolding.h"
#include "SiteFields.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

namespace {

// A tuple of references, valid only as long as the record. The field order also settles ties in
// Precedes; counts, stamps and histories are left out, so they never make two sites differ.
auto ContentOf(const SiteRecord& s)
{
    return std::tie(s.WebSite, s.SiteUrl, s.UserId, s.UserPassword, s.AdditionalData);
}

bool SameContent(const SiteRecord& a, const SiteRecord& b)
{
    return ContentOf(a) == ContentOf(b);
}

struct Candidate {
    SiteRecord Site;
    SiteVersion Version;
    wxString Text{};  // the version's text as read, while the candidate is as read
    // A site read whole, with its identity and moments, that nothing was
    // joined into: used where it is, copied once into the result. Site,
    // Version and Text are worked out only when something is joined into it.
    const SiteRecord* Source = nullptr;
};

// wxString has no move: std::move copies every text. Swapped, none is.
void Take(SiteRecord& to, SiteRecord& from)
{
    static_assert(sizeof(ChangeStamp) == 2 * sizeof(wxString));
    static_assert(sizeof(SiteRecord) == 8 * sizeof(wxString) + sizeof(long) + sizeof(from.Stamps) +
                                            sizeof(from.Earlier),
                  "a field added to SiteRecord is taken here too");
    for (wxString SiteRecord::*text :
         {&SiteRecord::WebSite, &SiteRecord::SiteUrl, &SiteRecord::UserId,
          &SiteRecord::UserPassword, &SiteRecord::TimeStamp, &SiteRecord::AdditionalData,
          &SiteRecord::Version, &SiteRecord::Id}) {
        (to.*text).swap(from.*text);
    }
    to.AccessCount = from.AccessCount;
    for (std::size_t i = 0; i < to.Stamps.size(); ++i) {
        to.Stamps[i].Moment.swap(from.Stamps[i].Moment);
        to.Stamps[i].Device.swap(from.Stamps[i].Device);
    }
    to.Earlier.swap(from.Earlier);
}

void Take(Candidate& to, Candidate& from)
{
    Take(to.Site, from.Site);
    std::swap(to.Version, from.Version);
    to.Text.swap(from.Text);
    std::swap(to.Source, from.Source);
}

// Whether a version has seen a change made at stamp.
bool HasSeen(const SiteVersion& version, const ChangeStamp& stamp)
{
    if (stamp.Moment.empty()) {
        return true;  // from before moments were kept: older than anything
    }
    SiteVersion change;
    change.Stamp(stamp.Device.empty() ? SiteVersion::FoldedDevice : stamp.Device, stamp.Moment);
    return version.HasSeen(change);
}

// Field by field: the later change of each is current; one the other side had
// not seen goes into the history, marked as replaced by a change made apart.
// Joined into a, which is worked out already; b is read where it is.
void JoinInto(Candidate& a, const SiteRecord& b, const SiteVersion& bVersion)
{
    std::vector<EarlierValue> replaced;
    for (const SiteField f : kSiteFields) {
        const ChangeStamp& sa = a.Site.StampOf(f);
        const ChangeStamp& sb = b.StampOf(f);
        const wxString& va = a.Site.Field(f);
        const wxString& vb = b.Field(f);
        const bool bWins = std::tie(sa, va) < std::tie(sb, vb);
        const SiteVersion& winner = bWins ? bVersion : a.Version;
        const ChangeStamp& loser = bWins ? sa : sb;
        // Before a takes b's value: the value replaced may be a's.
        if (va != vb && !HasSeen(winner, loser)) {
            replaced.push_back({f, bWins ? va : vb, loser, true});
        }
        if (bWins) {
            a.Site.Field(f) = vb;
            a.Site.StampOf(f) = sb;
        }
    }
    SiteFields::AddEarlier(a.Site.Earlier, b.Earlier);
    SiteFields::AddEarlier(a.Site.Earlier, replaced);
    a.Version.Join(bVersion);
    a.Site.AccessCount = std::max(a.Site.AccessCount, b.AccessCount);
    a.Site.TimeStamp = std::max(a.Site.TimeStamp, b.TimeStamp);
    a.Site.Id = std::min(a.Site.Id, b.Id);
    a.Text = a.Version.Text();
}

void JoinInto(Candidate& a, const Candidate& b)
{
    JoinInto(a, b.Site, b.Version);
}

Candidate Join(const Candidate& a, const Candidate& b)
{
    Candidate result = a;
    JoinInto(result, b);
    return result;
}

Candidate CandidateOf(const SiteRecord& site);

SiteRecord RecordOf(const Candidate& c)
{
    SiteRecord site = c.Site;
    site.Version = c.Version.Text();
    return site;
}

SiteRecord JoinContent(const SiteRecord& a, const SiteRecord& b)
{
    return RecordOf(Join(CandidateOf(a), CandidateOf(b)));
}

std::optional<Deletion> JoinDeletion(const std::optional<Deletion>& a,
                                     const std::optional<Deletion>& b)
{
    if (!a || !b) {
        return a ? a : b;
    }
    SiteVersion version;
    SiteVersion other;
    SiteVersion::Parse(a->Version, version);
    SiteVersion::Parse(b->Version, other);
    version.Join(other);
    wxString seen = a->Seen.empty()   ? b->Seen
                    : b->Seen.empty() ? a->Seen
                                      : std::min(a->Seen, b->Seen);
    Deletion joined{a->Name,
                    std::max(a->Moment, b->Moment),
                    std::max(a->AccessCount, b->AccessCount),
                    std::max(a->TimeStamp, b->TimeStamp),
                    version.Text(),
                    seen,
                    a->Id};
    joined.Content = a->Content;
    if (joined.Content.empty()) {
        joined.Content = b->Content;
    } else if (!b->Content.empty()) {
        joined.Content[0] = JoinContent(joined.Content[0], b->Content[0]);
    }
    return joined;
}

Candidate CandidateOf(const SiteRecord& site)
{
    Candidate c{site, SiteVersion()};
    if (c.Site.Id.empty() ||
        std::any_of(c.Site.Stamps.begin(), c.Site.Stamps.end(),
                    [](const ChangeStamp& stamp) { return stamp.Moment.empty(); })) {
        SiteFields::Complete(c.Site);
    }
    SiteVersion::Parse(site.Version, c.Version);
    c.Text.swap(c.Site.Version);
    return c;
}

// Deletions by folded name and identity: one a site.
using DeletionKey = std::pair<wxString, wxString>;

// Whether a record is the one a candidate came from, as far as a merge looks.
bool SameRecord(const SiteRecord& site, const Candidate& c)
{
    if (c.Source != nullptr) {
        const SiteRecord& source = *c.Source;
        return site.Version == source.Version && site.Stamps == source.Stamps &&
               SameContent(site, source) && site.AccessCount == source.AccessCount &&
               site.TimeStamp == source.TimeStamp && site.Earlier == source.Earlier;
    }
    return site.Version == c.Text && site.Stamps == c.Site.Stamps && SameContent(site, c.Site) &&
           site.AccessCount == c.Site.AccessCount && site.TimeStamp == c.Site.TimeStamp &&
           site.Earlier == c.Site.Earlier;
}

// A candidate as read, worked out now that something is joined into it.
void WorkOut(Candidate& c)
{
    if (c.Source != nullptr) {
        Candidate worked = CandidateOf(*c.Source);
        Take(c, worked);
        c.Source = nullptr;
    }
}

bool Complete(const SiteRecord& site)
{
    return !site.Id.empty() &&
           std::none_of(site.Stamps.begin(), site.Stamps.end(),
                        [](const ChangeStamp& stamp) { return stamp.Moment.empty(); });
}

// The sites of both sides by identity. Looked up by hash: a tree of 20,000
// identities costs more than the rest of a merge. Keys point into the inputs,
// or into Ids, for identities derived here; candidates stay where they are.
struct Gathered {
    std::deque<Candidate> Candidates;
    std::deque<wxString> Ids;
    std::unordered_map<std::wstring_view, Candidate*> ById;
};

std::wstring_view ViewOf(const wxString& text)
{
    return {text.wx_str(), text.length()};
}

// With taken, a site alike on both sides is taken from s, not from the side before.
void Gather(const DataFileSnapshot& s, Gathered& sites,
            std::map<DeletionKey, std::optional<Deletion>>& deletions, bool taken = false)
{
    for (const auto& site : s.Sites) {
        if (site.WebSite.empty()) {
            continue;
        }
        if (Complete(site)) {
            // Most sites are alike on both sides: those are not worked out again.
            const auto [at, added] = sites.ById.emplace(ViewOf(site.Id), nullptr);
            if (added) {
                Candidate& c = sites.Candidates.emplace_back();
                c.Source = &site;
                at->second = &c;
            } else if (SameRecord(site, *at->second)) {
                if (taken && at->second->Source != nullptr) {
                    at->second->Source = &site;
                }
            } else {
                WorkOut(*at->second);
                SiteVersion version;
                SiteVersion::Parse(site.Version, version);
                JoinInto(*at->second, site, version);
            }
            continue;
        }
        Candidate c = CandidateOf(site);
        const auto found = sites.ById.find(ViewOf(c.Site.Id));
        if (found == sites.ById.end()) {
            const wxString& id = site.Id.empty() ? sites.Ids.emplace_back(c.Site.Id) : site.Id;
            Candidate& kept = sites.Candidates.emplace_back();
            Take(kept, c);
            sites.ById.emplace(ViewOf(id), &kept);
        } else {
            WorkOut(*found->second);
            JoinInto(*found->second, c);
        }
    }
    for (const auto& d : s.SiteDeletions) {
        std::optional<Deletion>& kept = deletions[{d.Name, d.Id}];
        kept = JoinDeletion(kept, d);
    }
}

const SiteRecord& SiteOf(const Candidate& c)
{
    return c.Source != nullptr ? *c.Source : c.Site;
}

// Sites whose names fold alike stay apart, all but the first under
// "name (login id)": joined, the one whose identity went would come back from
// any copy that still holds it.
void Disambiguate(std::vector<Candidate*>& group)
{
    if (group.size() < 2) {
        return;
    }
    std::sort(group.begin(), group.end(), [](const Candidate* x, const Candidate* y) {
        return std::make_tuple(FoldName(SiteOf(*x).UserId), SiteOf(*x).Id) <
               std::make_tuple(FoldName(SiteOf(*y).UserId), SiteOf(*y).Id);
    });
}

// With takeB, the sites as read from b are taken into out, not copied.
void MergeSites(const DataFileSnapshot& a, const DataFileSnapshot& b, DataFileSnapshot& out,
                bool takeB = false)
{
    Gathered gathered;
    gathered.ById.reserve(a.Sites.size() + b.Sites.size());
    std::map<DeletionKey, std::optional<Deletion>> deletions;
    Gather(a, gathered, deletions);
    Gather(b, gathered, deletions, takeB);
    const std::less<const SiteRecord*> before;
    const auto fromB = [&](const SiteRecord* site) {
        return takeB && !b.Sites.empty() && !before(site, b.Sites.data()) &&
               before(site, b.Sites.data() + b.Sites.size());
    };
    // In the order of their identities: what a removal keeps of the sites it
    // meets depends on the order it meets them.
    std::vector<Candidate*> left;
    left.reserve(gathered.Candidates.size());
    for (Candidate& c : gathered.Candidates) {
        left.push_back(&c);
    }
    const auto idOf = [](const Candidate* c) -> const wxString& { return SiteOf(*c).Id; };
    if (!deletions.empty()) {
        std::sort(left.begin(), left.end(),
                  [&](const Candidate* x, const Candidate* y) { return idOf(x) < idOf(y); });
    }
    // A removal names the site it removed: that site goes under any name it
    // has elsewhere, and no other goes with it. One from a copy that kept no
    // identities goes by name.
    // A site removed under two names: what each removal kept, joined, is in both.
    std::map<wxString, std::optional<SiteRecord>> contents;
    for (const auto& [key, d] : deletions) {
        if (d && !key.second.empty() && !d->Content.empty()) {
            std::optional<SiteRecord>& content = contents[key.second];
            content = content ? JoinContent(*content, d->Content[0]) : d->Content[0];
        }
    }
    for (auto& [key, d] : deletions) {
        if (d && !key.second.empty() && !d->Content.empty()) {
            d->Content = {*contents[key.second]};
        }
    }
    std::map<wxString, DeletionKey> removedIds;
    for (const auto& [key, d] : deletions) {
        if (d && !key.second.empty()) {
            // Of a site removed under two names, the later removal counts.
            const auto [at, inserted] = removedIds.emplace(key.second, key);
            if (!inserted && deletions[at->second]->Moment < d->Moment) {
                at->second = key;
            }
        }
    }
    // By folded name, sorted: the sites of one name are side by side.
    std::vector<std::pair<wxString, Candidate*>> byName;
    byName.reserve(left.size());
    for (Candidate* candidate : left) {
        Candidate& c = *candidate;
        const wxString& id = idOf(&c);
        wxString key = FoldName(SiteOf(c).WebSite);
        std::optional<Deletion>* deleted = nullptr;
        if (const auto removed = removedIds.find(id); removed != removedIds.end()) {
            deleted = &deletions[removed->second];
        } else if (const auto named = deletions.find({key, wxString()});
                   named != deletions.end() && named->second) {
            deleted = &named->second;
        }
        if (deleted != nullptr) {
            // Counts, stamps and histories survive a deletion, so that any order of
            // merging agrees.
            Deletion& d = **deleted;
            WorkOut(c);
            SiteVersion removed;
            SiteVersion::Parse(d.Version, removed);
            const bool changedSince = c.Version.Moment().compare(d.Moment) > 0;
            c.Site.AccessCount = d.AccessCount = std::max(d.AccessCount, c.Site.AccessCount);
            c.Site.TimeStamp = d.TimeStamp = std::max(d.TimeStamp, c.Site.TimeStamp);
            // What the removed copy held meets the kept one field by field,
            // and what is removed keeps what the other held: in any order of
            // merging, the same values.
            if (!d.Content.empty()) {
                c = Join(c, CandidateOf(d.Content[0]));
            }
            d.Content = {RecordOf(c)};
            if (changedSince) {
                c.Version.Join(removed);
                c.Text = c.Version.Text();
            } else {
                removed.Join(c.Version);
            }
            d.Version = removed.Text();
            if (!changedSince) {
                continue;
            }
        }
        // Its name may be the removed copy's.
        auto& entry = byName.emplace_back(wxString(), &c);
        if (deleted != nullptr) {
            entry.first = FoldName(c.Site.WebSite);
        } else {
            entry.first.swap(key);
        }
    }
    // Sorted as pointers: wxString is copied, not moved.
    std::vector<std::pair<wxString, Candidate*>*> folded;
    folded.reserve(byName.size());
    for (auto& entry : byName) {
        folded.push_back(&entry);
    }
    // Of one name, in the order met, as a tree of names would keep them.
    std::sort(folded.begin(), folded.end(), [](const auto* x, const auto* y) {
        return x->first != y->first ? x->first < y->first : x < y;
    });
    const auto held = [&folded](const wxString& key) {
        return std::binary_search(
            folded.begin(), folded.end(), key, [](const auto& x, const auto& y) {
                if constexpr (std::is_same_v<std::decay_t<decltype(x)>, wxString>) {
                    return x < y->first;
                } else {
                    return x->first < y;
                }
            });
    };
    std::set<wxString> taken;
    // Each site under the name it keeps: its own, or one made here.
    std::deque<wxString> madeNames;
    std::vector<std::pair<const wxString*, Candidate*>> named;
    named.reserve(left.size());
    std::vector<Candidate*> group;
    for (std::size_t first = 0; first < folded.size();) {
        std::size_t end = first + 1;
        while (end < folded.size() && folded[end]->first == folded[first]->first) {
            ++end;
        }
        group.clear();
        for (std::size_t k = first; k < end; ++k) {
            group.push_back(folded[k]->second);
        }
        first = end;
        Disambiguate(group);
        for (std::size_t i = 0; i < group.size(); ++i) {
            const SiteRecord& site = SiteOf(*group[i]);
            if (i == 0) {
                named.emplace_back(&site.WebSite, group[i]);
                continue;
            }
            wxString name = site.WebSite + " (" + site.UserId + ")";
            for (int n = 2; taken.count(FoldName(name)) > 0 || held(FoldName(name)); ++n) {
                name = wxString::Format("%s (%s) %d", site.WebSite, site.UserId, n);
            }
            taken.insert(FoldName(name));
            named.emplace_back(&madeNames.emplace_back(name), group[i]);
        }
    }
    std::sort(named.begin(), named.end(),
              [](const auto& x, const auto& y) { return *x.first < *y.first; });
    out.Sites.reserve(named.size());
    for (auto& [name, c] : named) {
        if (c->Source != nullptr && fromB(c->Source)) {
            // As read, and b's to give: the names compared above are in place no more.
            SiteRecord& site = out.Sites.emplace_back();
            Take(site, const_cast<SiteRecord&>(*c->Source));
            if (name != &c->Source->WebSite) {
                site.WebSite = *name;
            }
            continue;
        }
        if (c->Source != nullptr) {
            // As read: its version's text too.
            SiteRecord& site = out.Sites.emplace_back(*c->Source);
            if (name != &c->Source->WebSite) {
                site.WebSite = *name;
            }
            continue;
        }
        SiteRecord& site = out.Sites.emplace_back();
        Take(site, c->Site);
        // A name of its own came with it.
        if (name != &c->Site.WebSite) {
            site.WebSite = *name;
        }
        if (c->Text.empty()) {
            site.Version = c->Version.Text();
        } else {
            site.Version.swap(c->Text);
        }
    }
    for (auto& [key, d] : deletions) {
        if (d) {
            Deletion kept = std::move(*d);
            kept.Name = key.first;
            kept.Id = key.second;
            out.SiteDeletions.push_back(std::move(kept));
        }
    }
}

void MergeLoginIds(const DataFileSnapshot& a, const DataFileSnapshot& b, DataFileSnapshot& out)
{
    std::map<wxString, wxString> added;
    std::map<wxString, Deletion> deleted;
    for (const DataFileSnapshot* s : {&a, &b}) {
        for (std::size_t i = 0; i < s->LoginIds.size(); ++i) {
            const wxString moment =
                i < s->LoginIdMoments.size() ? s->LoginIdMoments[i] : wxString();
            auto [at, inserted] = added.emplace(s->LoginIds[i], moment);
            if (!inserted && at->second < moment) {
                at->second = moment;
            }
        }
        for (const auto& d : s->LoginIdDeletions) {
            auto [at, inserted] = deleted.emplace(d.Name, d);
            if (!inserted) {
                at->second.Moment = std::max(at->second.Moment, d.Moment);
                if (at->second.Seen.empty() || (!d.Seen.empty() && d.Seen < at->second.Seen)) {
                    at->second.Seen = d.Seen;
                }
            }
        }
    }
    for (const auto& [id, moment] : added) {
        const auto gone = deleted.find(id);
        if (gone == deleted.end() || moment.compare(gone->second.Moment) > 0) {
            out.LoginIds.push_back(id);
            out.LoginIdMoments.push_back(moment);
        }
    }
    for (auto& entry : deleted) {
        out.LoginIdDeletions.push_back(entry.second);
    }
}

auto RowOf(const ParametersText& p)
{
    // The change moment comes first and decides; the other fields only break ties. A field missing
    // here could let two different rows compare equal, and the choice would then hang on the
    // argument order.
    return std::tie(p.Changed, p.ApplicationPassword, p.SecondsToShutApplication,
                    p.SecondsToErasePassword, p.PrinterPaperId, p.DisplayPasswordMessage,
                    p.FontSize, p.AutoConnect, p.SecondsShutoffLag, p.FileVersion, p.AppVersion,
                    p.PreferredLastUpdate);
}

// Each setting apart: the later change of each is current.
ParametersText MergeParameters(const ParametersText& a, const ParametersText& b)
{
    ParametersText out = RowOf(a) < RowOf(b) ? b : a;
    out.Changed = std::max(a.Changed, b.Changed);
    for (const auto& column : SettingColumns) {
        const ChangeStamp sa = a.StampOf(column.Name);
        const ChangeStamp sb = b.StampOf(column.Name);
        const wxString& va = *a.Setting(column.Name);
        const wxString& vb = *b.Setting(column.Name);
        const bool bWins = std::tie(sa, va) < std::tie(sb, vb);
        *out.Setting(column.Name) = bWins ? vb : va;
        const ChangeStamp& stamp = bWins ? sb : sa;
        if (a.Stamps.count(column.Name) > 0 || b.Stamps.count(column.Name) > 0) {
            out.Stamps[column.Name] = stamp;
        } else {
            out.Stamps.erase(column.Name);
        }
    }
    return out;
}

}  // namespace

DataFileSnapshot MergeSnapshots(const DataFileSnapshot& a, const DataFileSnapshot& b)
{
    DataFileSnapshot out;
    out.Parameters = MergeParameters(a.Parameters, b.Parameters);
    MergeLoginIds(a, b, out);
    MergeSites(a, b, out);
    return out;
}

DataFileSnapshot MergeSnapshots(const DataFileSnapshot& a, DataFileSnapshot&& b)
{
    DataFileSnapshot out;
    out.Parameters = MergeParameters(a.Parameters, b.Parameters);
    MergeLoginIds(a, b, out);
    MergeSites(a, b, out, true);
    b.Sites.clear();
    return out;
}

MergeSummary Summarise(const DataFileSnapshot& ours, const DataFileSnapshot& merged)
{
    MergeSummary summary;
    // Looked up only: no order needed. Keys point into ours, or into derived
    // for the identities worked out here.
    std::deque<wxString> derived;
    std::unordered_map<std::wstring_view, const SiteRecord*> byId;
    byId.reserve(ours.Sites.size());
    for (const auto& site : ours.Sites) {
        byId.emplace(
            ViewOf(site.Id.empty() ? derived.emplace_back(SiteFields::DerivedId(site.WebSite))
                                   : site.Id),
            &site);
    }
    // By name only for a site whose identity is new here: most have none.
    std::map<wxString, const SiteRecord*> byName;
    const auto named = [&](const wxString& name) -> const SiteRecord* {
        if (byName.empty()) {
            for (const auto& site : ours.Sites) {
                byName.emplace(FoldName(site.WebSite), &site);
            }
        }
        const auto found = byName.find(FoldName(name));
        return found != byName.end() ? found->second : nullptr;
    };
    std::unordered_set<wxString> removedHere;
    for (const auto& d : ours.SiteDeletions) {
        if (!d.Id.empty() && !d.Content.empty()) {
            removedHere.insert(d.Id);
        }
    }
    // By place in ours: every site looked up is one of them.
    std::vector<bool> seen(ours.Sites.size());
    std::size_t seenCount = 0;
    for (const auto& site : merged.Sites) {
        auto found = byId.find(ViewOf(site.Id));
        if (found == byId.end() && removedHere.count(site.Id) > 0) {
            summary.KeptAfterRemoval.push_back(site.WebSite);
        }
        const SiteRecord* before = found != byId.end() ? found->second : nullptr;
        if (before == nullptr) {
            before = named(site.WebSite);
        }
        if (before == nullptr || seen[static_cast<std::size_t>(before - ours.Sites.data())]) {
            ++summary.Added;
            continue;
        }
        seen[static_cast<std::size_t>(before - ours.Sites.data())] = true;
        ++seenCount;
        if (!SameContent(*before, site)) {
            ++summary.Changed;
        }
        for (const auto& value : site.Earlier) {
            if (value.Apart && std::find(before->Earlier.begin(), before->Earlier.end(), value) ==
                                   before->Earlier.end()) {
                summary.ChangedApart.push_back(site.WebSite);
                break;
            }
        }
    }
    summary.Removed = ours.Sites.size() - seenCount;
    summary.PasswordTaken =
        ours.Parameters.ApplicationPassword != merged.Parameters.ApplicationPassword;
    return summary;
}

void DropDeletionsBefore(DataFileSnapshot& snapshot, const wxString& cutOff)
{
    for (auto* list : {&snapshot.SiteDeletions, &snapshot.LoginIdDeletions}) {
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [&](const Deletion& d) {
                                       // By when this computer first kept it: never by
                                       // a moment another copy wrote.
                                       const wxString& since = d.Seen.empty() ? d.Moment : d.Seen;
                                       return since.compare(cutOff) < 0;
                                   }),
                    list->end());
    }
}

void MarkSeen(DataFileSnapshot& snapshot, const wxString& now)
{
    for (auto* list : {&snapshot.SiteDeletions, &snapshot.LoginIdDeletions}) {
        for (auto& d : *list) {
            if (d.Seen.empty() || d.Seen.compare(now) > 0) {
                d.Seen = now;
            }
        }
    }
}

namespace {

// A moment ahead of the limit, read as now; true when it was.
bool Clamp(wxString& moment, const wxString& limit, const wxString& now)
{
    if (moment.compare(limit) > 0) {
        moment = now;
        return true;
    }
    return false;
}

}  // namespace

Admission ClampFutureMoments(DataFileSnapshot& theirs, std::int64_t now)
{
    Admission admission;
    const wxString limit = Moments::FromMilliseconds(now + Moments::DayMilliseconds);
    const wxString reading = Moments::FromMilliseconds(now);
    if (limit.empty() || reading.empty()) {
        return admission;
    }
    std::set<wxString> wrong;
    const auto version = [&](wxString& text) {
        if (SiteVersion::LatestIn(text).compare(limit) <= 0) {
            return;
        }
        SiteVersion parsed;
        SiteVersion::Parse(text, parsed);
        SiteVersion clamped;
        for (const auto& [device, moment] : parsed.Entries()) {
            wxString m = moment;
            if (Clamp(m, limit, reading)) {
                wrong.insert(device);
            }
            clamped.Stamp(device, m);
        }
        text = clamped.Text();
    };
    Clamp(theirs.Parameters.Changed, limit, reading);
    for (auto& moment : theirs.LoginIdMoments) {
        Clamp(moment, limit, reading);
    }
    const auto stamp = [&](ChangeStamp& st) {
        if (Clamp(st.Moment, limit, reading)) {
            wrong.insert(st.Device);
        }
    };
    for (auto& site : theirs.Sites) {
        version(site.Version);
        for (auto& st : site.Stamps) {
            stamp(st);
        }
        for (auto& earlier : site.Earlier) {
            stamp(earlier.When);
        }
    }
    for (auto& [name, st] : theirs.Parameters.Stamps) {
        stamp(st);
    }
    for (auto& d : theirs.SiteDeletions) {
        Clamp(d.Moment, limit, reading);
        version(d.Version);
        for (auto& content : d.Content) {
            version(content.Version);
            for (auto& st : content.Stamps) {
                stamp(st);
            }
            for (auto& earlier : content.Earlier) {
                stamp(earlier.When);
            }
        }
    }
    for (auto& d : theirs.LoginIdDeletions) {
        Clamp(d.Moment, limit, reading);
    }
    admission.WrongClocks.assign(wrong.begin(), wrong.end());
    return admission;
}

Admission Admit(const DataFileSnapshot& ours, DataFileSnapshot& theirs, std::int64_t now)
{
    Admission admission = ClampFutureMoments(theirs, now);
    if (theirs.SiteDeletions.empty() && theirs.LoginIdDeletions.empty()) {
        return admission;  // nothing to judge
    }
    // By name, and by identity: a site renamed here is still the one removed there.
    std::set<wxString> held;
    std::set<wxString> heldIds;
    for (const DataFileSnapshot* s : {&ours, static_cast<const DataFileSnapshot*>(&theirs)}) {
        for (const auto& site : s->Sites) {
            held.insert(FoldName(site.WebSite));
            heldIds.insert(site.Id);
        }
    }
    for (const auto& d : ours.SiteDeletions) {
        held.insert(d.Name);
        heldIds.insert(d.Id);
    }
    heldIds.erase(wxString());
    std::vector<Deletion> kept;
    for (auto& d : theirs.SiteDeletions) {
        if (held.count(d.Name) == 0 && heldIds.count(d.Id) == 0) {
            continue;
        }
        d.Seen.clear();  // dated by this computer when it keeps it
        kept.push_back(std::move(d));
    }
    theirs.SiteDeletions = std::move(kept);
    std::set<wxString> ids(ours.LoginIds.begin(), ours.LoginIds.end());
    ids.insert(theirs.LoginIds.begin(), theirs.LoginIds.end());
    for (const auto& d : ours.LoginIdDeletions) {
        ids.insert(d.Name);
    }
    std::vector<Deletion> keptIds;
    for (auto& d : theirs.LoginIdDeletions) {
        if (ids.count(d.Name) > 0) {
            d.Seen.clear();
            keptIds.push_back(std::move(d));
        }
    }
    theirs.LoginIdDeletions = std::move(keptIds);
    return admission;
}

void AgeDeletions(DataFileSnapshot& snapshot, std::int64_t now)
{
    MarkSeen(snapshot, Moments::FromMilliseconds(now));
    const wxString removedCutOff =
        Moments::FromMilliseconds(now - RemovedSiteKeptDays * Moments::DayMilliseconds);
    for (auto& d : snapshot.SiteDeletions) {
        if (d.Seen.compare(removedCutOff) < 0) {
            d.Content.clear();
        }
    }
    DropDeletionsBefore(
        snapshot, Moments::FromMilliseconds(now - DeletionKeptDays * Moments::DayMilliseconds));
}
