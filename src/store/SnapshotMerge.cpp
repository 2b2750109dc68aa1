#include "SnapshotMerge.h"

#include "Moments.h"
#include "NameFolding.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace {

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
};

// The later of two versions by moment, then by content: the same answer on
// every computer.
bool Precedes(const Candidate& a, const Candidate& b)
{
    const int byMoment = a.Version.Moment().compare(b.Version.Moment());
    if (byMoment != 0) {
        return byMoment < 0;
    }
    return ContentOf(a.Site) < ContentOf(b.Site);
}

std::vector<wxString> Lines(const wxString& text)
{
    std::vector<wxString> lines;
    std::size_t at = 0;
    while (true) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == wxString::npos ? wxString::npos : end - at));
        if (end == wxString::npos) {
            return lines;
        }
        at = end + 1;
    }
}

bool IsNote(const wxString& line)
{
    return line.StartsWith(ReplacedPasswordLine);
}

// The winner's additional data with the notes of the loser it lacks and one
// for the password the loser loses; the notes last, in order, so that any
// order of merging writes the same text.
wxString WithNotes(const wxString& winner, const wxString& loser, const wxString& newNote)
{
    std::vector<wxString> kept;
    std::set<wxString> notes;
    if (winner != Markers::EmptyData) {
        for (auto& line : Lines(winner)) {
            (IsNote(line) ? static_cast<void>(notes.insert(line)) : kept.push_back(line));
        }
    }
    if (loser != Markers::EmptyData) {
        for (auto& line : Lines(loser)) {
            if (IsNote(line)) {
                notes.insert(line);
            }
        }
    }
    if (!newNote.empty()) {
        notes.insert(newNote);
    }
    wxString text;
    for (const auto& line : kept) {
        text << (text.empty() ? "" : "\n") << line;
    }
    for (const auto& line : notes) {
        text << (text.empty() ? "" : "\n") << line;
    }
    return text.empty() ? Markers::EmptyData : text;
}

Candidate Join(Candidate a, Candidate b)
{
    const bool aSawB = a.Version.HasSeen(b.Version);
    const bool bSawA = b.Version.HasSeen(a.Version);
    const long accessCount = std::max(a.Site.AccessCount, b.Site.AccessCount);
    const wxString timeStamp = std::max(a.Site.TimeStamp, b.Site.TimeStamp);
    Candidate* winner = &a;
    Candidate* loser = &b;
    if ((bSawA && !aSawB) || (aSawB == bSawA && Precedes(a, b))) {
        std::swap(winner, loser);
    }
    Candidate result = *winner;
    if (!(aSawB || bSawA) || (aSawB && bSawA && !SameContent(a.Site, b.Site))) {
        // Changed apart: nothing the loser held may vanish unseen.
        wxString note;
        if (loser->Site.UserPassword != winner->Site.UserPassword &&
            !loser->Site.UserPassword.empty()) {
            // Dated by the lost password's own change, so any order of merging words it alike.
            note << ReplacedPasswordLine << " (set at " << loser->Version.Moment()
                 << "): " << loser->Site.UserPassword;
        }
        wxString merged = WithNotes(winner->Site.AdditionalData, loser->Site.AdditionalData, note);
        // A record has room for 9,999 characters; the loser's notes stay out
        // rather than make the file unwritable.
        if (merged.length() <= 9999) {
            result.Site.AdditionalData = merged;
        }
    }
    result.Version.Join(loser->Version);
    result.Site.AccessCount = accessCount;
    result.Site.TimeStamp = timeStamp;
    return result;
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
    return Deletion{a->Name, std::max(a->Moment, b->Moment),
                    std::max(a->AccessCount, b->AccessCount), std::max(a->TimeStamp, b->TimeStamp),
                    version.Text()};
}

// A site's notes for passwords its removal had already superseded: a later
// deletion took them, whichever order the copies met in.
wxString WithoutNotesBefore(const wxString& text, const wxString& deleted)
{
    if (text == Markers::EmptyData) {
        return text;
    }
    wxString kept;
    for (const auto& line : Lines(text)) {
        const std::size_t at = line.find(" (set at ");
        if (IsNote(line) && at != wxString::npos &&
            line.substr(at + 9, Moments::Width).compare(deleted) < 0) {
            continue;
        }
        kept << (kept.empty() ? "" : "\n") << line;
    }
    return kept.empty() ? Markers::EmptyData : kept;
}

struct KeyState {
    std::optional<Candidate> Site;
    std::optional<Deletion> Deleted;
};

void Gather(const DataFileSnapshot& s, std::map<wxString, KeyState>& keys)
{
    for (const auto& site : s.Sites) {
        if (site.WebSite.empty()) {
            continue;
        }
        Candidate c{site, SiteVersion()};
        SiteVersion::Parse(site.Version, c.Version);
        c.Site.Version.clear();
        KeyState& state = keys[FoldName(site.WebSite)];
        state.Site = state.Site ? Join(*state.Site, c) : c;
    }
    for (const auto& d : s.SiteDeletions) {
        KeyState& state = keys[d.Name];
        state.Deleted = JoinDeletion(state.Deleted, d);
    }
}

void MergeSites(const DataFileSnapshot& a, const DataFileSnapshot& b, DataFileSnapshot& out)
{
    std::map<wxString, KeyState> left;
    std::map<wxString, KeyState> right;
    Gather(a, left);
    Gather(b, right);
    for (auto& [key, r] : right) {
        KeyState& l = left[key];
        l.Site = l.Site && r.Site ? Join(*l.Site, *r.Site) : (l.Site ? l.Site : r.Site);
        l.Deleted = JoinDeletion(l.Deleted, r.Deleted);
    }
    for (auto& [key, state] : left) {
        if (state.Site && state.Deleted) {
            // Counts, stamps and histories survive a deletion, so that any order of
            // merging agrees.
            const long accessCount =
                std::max(state.Site->Site.AccessCount, state.Deleted->AccessCount);
            const wxString timeStamp =
                std::max(state.Site->Site.TimeStamp, state.Deleted->TimeStamp);
            state.Site->Site.AccessCount = state.Deleted->AccessCount = accessCount;
            state.Site->Site.TimeStamp = state.Deleted->TimeStamp = timeStamp;
            SiteVersion removed;
            SiteVersion::Parse(state.Deleted->Version, removed);
            if (state.Site->Version.Moment().compare(state.Deleted->Moment) > 0) {
                state.Site->Version.Join(removed);
                state.Site->Site.AdditionalData =
                    WithoutNotesBefore(state.Site->Site.AdditionalData, state.Deleted->Moment);
            } else {
                removed.Join(state.Site->Version);
            }
            state.Deleted->Version = removed.Text();
        }
        if (state.Deleted) {
            Deletion d = *state.Deleted;
            d.Name = key;
            out.SiteDeletions.push_back(std::move(d));
        }
        if (state.Site &&
            (!state.Deleted || state.Site->Version.Moment().compare(state.Deleted->Moment) > 0)) {
            SiteRecord site = std::move(state.Site->Site);
            site.Version = state.Site->Version.Text();
            out.Sites.push_back(std::move(site));
        }
    }
    std::sort(out.Sites.begin(), out.Sites.end(),
              [](const SiteRecord& x, const SiteRecord& y) { return x.WebSite < y.WebSite; });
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
            if (!inserted && at->second.Moment < d.Moment) {
                at->second.Moment = d.Moment;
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
    return std::tie(p.Changed, p.ApplicationPassword, p.SecondsToShutApplication,
                    p.SecondsToErasePassword, p.PrinterPaperId, p.DisplayPasswordMessage,
                    p.FontSize, p.AutoConnect, p.SecondsShutoffLag, p.FileVersion, p.AppVersion,
                    p.PreferredLastUpdate);
}

}  // namespace

DataFileSnapshot MergeSnapshots(const DataFileSnapshot& a, const DataFileSnapshot& b)
{
    DataFileSnapshot out;
    // The later settings row; a tie goes to the same row on every computer.
    out.Parameters = RowOf(a.Parameters) < RowOf(b.Parameters) ? b.Parameters : a.Parameters;
    MergeLoginIds(a, b, out);
    MergeSites(a, b, out);
    return out;
}

MergeSummary Summarise(const DataFileSnapshot& ours, const DataFileSnapshot& merged)
{
    MergeSummary summary;
    std::map<wxString, const SiteRecord*> before;
    for (const auto& site : ours.Sites) {
        before.emplace(FoldName(site.WebSite), &site);
    }
    for (const auto& site : merged.Sites) {
        const auto found = before.find(FoldName(site.WebSite));
        if (found == before.end()) {
            ++summary.Added;
            continue;
        }
        if (!SameContent(*found->second, site)) {
            ++summary.Changed;
        }
        before.erase(found);
    }
    summary.Removed = before.size();
    summary.PasswordTaken =
        ours.Parameters.ApplicationPassword != merged.Parameters.ApplicationPassword;
    return summary;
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

Admission Admit(const DataFileSnapshot& ours, DataFileSnapshot& theirs, std::int64_t now)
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
    for (auto& site : theirs.Sites) {
        version(site.Version);
    }
    std::set<wxString> held;
    for (const DataFileSnapshot* s : {&ours, static_cast<const DataFileSnapshot*>(&theirs)}) {
        for (const auto& site : s->Sites) {
            held.insert(FoldName(site.WebSite));
        }
    }
    for (const auto& d : ours.SiteDeletions) {
        held.insert(d.Name);
    }
    std::vector<Deletion> kept;
    for (auto& d : theirs.SiteDeletions) {
        if (held.count(d.Name) == 0) {
            continue;
        }
        Clamp(d.Moment, limit, reading);
        version(d.Version);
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
            Clamp(d.Moment, limit, reading);
            keptIds.push_back(std::move(d));
        }
    }
    theirs.LoginIdDeletions = std::move(keptIds);
    admission.WrongClocks.assign(wrong.begin(), wrong.end());
    return admission;
}

void DropDeletionsBefore(DataFileSnapshot& snapshot, const wxString& cutOff)
{
    for (auto* list : {&snapshot.SiteDeletions, &snapshot.LoginIdDeletions}) {
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [&](const Deletion& d) { return d.Moment.compare(cutOff) < 0; }),
                    list->end());
    }
}
