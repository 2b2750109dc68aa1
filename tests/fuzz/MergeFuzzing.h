#pragma once

#include "Loader.h"
#include "ReaderFuzzing.h"
#include "SnapshotMerge.h"

#include <algorithm>
#include <string>
#include <vector>

// Three copies in one input, as plaintexts apart by a line of "|||": what
// hostile copies merged in any order must still give.
namespace MergeFuzzing {

inline const std::string Separator = "\n|||\n";

inline std::vector<std::string> Split(const std::string& bytes)
{
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (parts.size() < 2) {
        const std::size_t next = bytes.find(Separator, at);
        if (next == std::string::npos) {
            break;
        }
        parts.push_back(bytes.substr(at, next - at));
        at = next + Separator.size();
    }
    parts.push_back(bytes.substr(at));
    return parts;
}

inline std::string Utf8(const wxString& text)
{
    return std::string(text.utf8_str());
}

// The current values, by identity; names left out where the order of
// merging may tell apart differently which of two alike names gets the login id.
inline std::string Current(const DataFileSnapshot& s, bool names)
{
    std::string text;
    for (const auto& column : SettingColumns) {
        text += Utf8(*s.Parameters.Setting(column.Name)) + "|";
    }
    for (const auto& id : s.LoginIds) {
        text += Utf8(id) + ",";
    }
    std::vector<const SiteRecord*> sites;
    for (const auto& site : s.Sites) {
        sites.push_back(&site);
    }
    std::sort(sites.begin(), sites.end(),
              [](const SiteRecord* a, const SiteRecord* b) { return a->Id < b->Id; });
    for (const SiteRecord* site : sites) {
        text += "\n" + Utf8(site->Id) + " " + (names ? Utf8(site->WebSite) : std::string()) + " " +
                Utf8(site->SiteUrl) + " " + Utf8(site->UserId) + " " + Utf8(site->UserPassword) +
                " " + Utf8(site->AdditionalData) + " " + std::to_string(site->AccessCount);
    }
    return text;
}

inline std::string AsText(const PlainBytes& bytes)
{
    return std::string(bytes.data(), bytes.size());
}

// What is wrong with merging these copies; empty when nothing is.
inline std::string Check(const std::string& bytes)
{
    std::vector<DataFileSnapshot> copies;
    for (const std::string& part : Split(bytes)) {
        const ParsedDataFile parsed = ReaderFuzzing::ParsePlaintext(part);
        if (parsed.Verdict != DataFileVerdict::Ok) {
            return std::string();
        }
        copies.push_back(SnapshotOf(parsed));
    }
    if (copies.size() < 2) {
        return std::string();
    }
    const DataFileSnapshot& a = copies[0];
    const DataFileSnapshot& b = copies[1];
    const DataFileSnapshot& c = copies.size() > 2 ? copies[2] : copies[0];
    const DataFileSnapshot ab = MergeSnapshots(a, b);
    if (Current(ab, true) != Current(MergeSnapshots(b, a), true)) {
        return "not commutative";
    }
    if (Current(MergeSnapshots(ab, ab), true) != Current(ab, true) ||
        Current(MergeSnapshots(ab, a), true) != Current(ab, true)) {
        return "not idempotent";
    }
    if (Current(MergeSnapshots(ab, c), false) !=
        Current(MergeSnapshots(a, MergeSnapshots(b, c)), false)) {
        return "not associative";
    }
    // Its size is measured as the text would be, and refused for the same reason.
    std::string measured;
    std::string built;
    try {
        measured = std::to_string(RecordTextSize(ab));
    } catch (const DataFileError& e) {
        measured = e.what();
    }
    try {
        built = std::to_string(BuildRecordText(ab).size());
    } catch (const DataFileError& e) {
        built = e.what();
    }
    if (measured != built) {
        return "the merge is measured otherwise than written";
    }
    // Written, it reads back as it was; or it is refused with a reason.
    if (WhyUnwritable(ab, 64 * 1024 * 1024)) {
        return std::string();
    }
    const std::string text = AsText(BuildPlaintext(ab));
    const ParsedDataFile again = ReaderFuzzing::ParsePlaintext(text);
    if (again.Verdict != DataFileVerdict::Ok || again.Changes != ChangesState::Read ||
        again.Fields != ChangesState::Read) {
        return "the merge does not read back";
    }
    if (Current(SnapshotOf(again), true) != Current(ab, true)) {
        return "the merge reads back otherwise";
    }
    return std::string();
}

}  // namespace MergeFuzzing
