/*
 * Makes and keeps what lets copies of a site be matched and merged: an identity, a stamp for each
 * field and a bounded history of replaced values. An edit stamps the fields it changed and passes
 * their old values through AddEarlier, which removes duplicates, sorts and then bounds. For
 * storage everything becomes length-prefixed text, with stamps and history packed again inside a
 * whole record. Writers and readers agree by position alone, so the order of the texts must change
 * on both sides together.
 */
#include "SiteFields.h"

#include "Moments.h"
#include "NameFolding.h"

#include <sodium.h>

#include <algorithm>
#include <set>
#include <tuple>

namespace SiteFields {

wxString DerivedId(const wxString& name)
{
    // The words before the name are part of what is hashed. Changing them, or the folding, would
    // give the same site another identity than the one already derived elsewhere.
    const wxString folded = "Clavorium site " + FoldName(name);
    const wxScopedCharBuffer bytes = folded.utf8_str();
    unsigned char digest[8];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.length(), nullptr, 0);
    // Two digits for each of the 8 bytes and the closing zero: 17 characters.
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return "n" + wxString::FromAscii(hex);
}

// Two sites created under the same device and moment would share an identity, so each creation
// needs a stamp of its own.
wxString NewId(const ChangeStamp& created)
{
    wxString moment = created.Moment;
    moment.Replace("-", "");
    moment.Replace(":", "");
    moment.Replace(".", "");
    return created.Device + moment;
}

ChangeStamp LatestChange(const SiteRecord& site)
{
    // Stays empty when the version does not parse or has no entries.
    ChangeStamp latest;
    SiteVersion version;
    if (SiteVersion::Parse(site.Version, version)) {
        for (const auto& [device, moment] : version.Entries()) {
            const ChangeStamp stamp{moment, device};
            if (latest < stamp) {
                latest = stamp;
            }
        }
    }
    return latest;
}

// Fills gaps only: an identity or a moment already there is kept. When the history gives no latest
// change either, the stamps stay without a moment, which a merge takes as older than anything.
void Complete(SiteRecord& site)
{
    if (site.Id.empty()) {
        site.Id = DerivedId(site.WebSite);
    }
    const ChangeStamp latest = LatestChange(site);
    for (auto& stamp : site.Stamps) {
        if (stamp.Moment.empty()) {
            stamp = latest;
        }
    }
}

void StampEdit(const SiteRecord& before, SiteRecord& after, const ChangeStamp& stamp)
{
    // Whatever after held of these three is overwritten, so the caller need only fill in the
    // edited fields. This comes before the loop, which then restamps the fields that differ.
    after.Id = before.Id;
    after.Stamps = before.Stamps;
    after.Earlier = before.Earlier;
    std::vector<EarlierValue> replaced;
    for (const SiteField f : kSiteFields) {
        if (after.Field(f) != before.Field(f)) {
            // The old value keeps the stamp it was set with, not the moment it was replaced.
            replaced.push_back({f, before.Field(f), before.StampOf(f)});
            after.StampOf(f) = stamp;
        }
    }
    AddEarlier(after.Earlier, replaced);
}

bool Newer(const EarlierValue& a, const EarlierValue& b)
{
    // The moments are compared crosswise, so the later one comes first, while field and value run
    // upwards to settle equal moments.
    return std::make_tuple(b.When, static_cast<int>(a.Field), a.Value) <
           std::make_tuple(a.When, static_cast<int>(b.Field), b.Value);
}

// Keeps a leading run, so the history must already be sorted newest first. The value that passes
// the character limit is dropped with all after it, even shorter ones: under a limit of 100,
// lengths 60, 50 and 10 keep only the first.
void Bound(std::vector<EarlierValue>& history)
{
    std::size_t characters = 0;
    std::size_t kept = 0;
    for (; kept < history.size() && kept < MaxEarlierValues; ++kept) {
        characters += history[kept].Value.length();
        if (characters > MaxEarlierCharacters) {
            break;
        }
    }
    history.resize(kept);
}

void AddEarlier(std::vector<EarlierValue>& history, const std::vector<EarlierValue>& more)
{
    for (const auto& value : more) {
        const auto same = std::find_if(history.begin(), history.end(),
                                       [&](const EarlierValue& e) { return e.SameValue(value); });
        if (same == history.end()) {
            history.push_back(value);
        } else {
            // The mark is only ever set, never taken back, so the order in which histories meet
            // does not matter.
            same->Apart = same->Apart || value.Apart;
        }
    }
    std::sort(history.begin(), history.end(), Newer);
    Bound(history);
}

void PackInto(wxString& packed, const wxString& text);

wxString Pack(const std::vector<wxString>& texts)
{
    wxString packed;
    for (const auto& text : texts) {
        PackInto(packed, text);
    }
    return packed;
}

// Reads "3:abc0:" as "abc" and an empty text. A text may itself hold digits and colons, because
// its length says where it ends. An empty input gives an empty list; one malformed piece refuses
// the whole.
std::optional<std::vector<wxString>> Unpack(const wxString& packed)
{
    std::vector<wxString> texts;
    std::size_t at = 0;
    while (at < packed.length()) {
        std::size_t length = 0;
        std::size_t digits = 0;
        // Nine digits at most, so the length cannot overflow; a tenth stands where the colon is
        // expected and fails the check below.
        while (at < packed.length() && packed[at] >= '0' && packed[at] <= '9' && digits < 9) {
            length = length * 10 + static_cast<std::size_t>(packed[at].GetValue() - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || at >= packed.length() || packed[at] != ':' ||
            at + 1 + length > packed.length()) {
            return std::nullopt;
        }
        texts.push_back(packed.substr(at + 1, length));
        at += 1 + length;
    }
    return texts;
}

// Digits by hand: wxString's own formatting of a number goes through printf.
void PackInto(wxString& packed, const wxString& text)
{
    wxChar digits[24];
    std::size_t n = 0;
    std::size_t length = text.length();
    // Runs at least once, so an empty text gets "0". The digits come out lowest first and are
    // appended backwards: 12 is stored as 2, 1.
    do {
        digits[n++] = static_cast<wxChar>('0' + length % 10);
        length /= 10;
    } while (length > 0);
    while (n > 0) {
        packed += digits[--n];
    }
    packed += ':';
    packed += text;
}

wxString StampsText(const SiteRecord& site)
{
    wxString packed;
    packed.reserve(SiteFieldCount * 40);
    for (const auto& stamp : site.Stamps) {
        PackInto(packed, stamp.Moment);
        PackInto(packed, stamp.Device);
    }
    return packed;
}

// All or nothing: the stamps are written as they are read, so a fault at any point, or text left
// over at the end, clears them all. The number syntax must stay the same as in Unpack.
void ReadStamps(const wxString& text, SiteRecord& site)
{
    // Read in place: every site of a save and a merge comes through here.
    std::array<ChangeStamp, SiteFieldCount>& stamps = site.Stamps;
    std::size_t at = 0;
    for (std::size_t i = 0; i < 2 * SiteFieldCount; ++i) {
        std::size_t length = 0;
        std::size_t digits = 0;
        while (at < text.length() && text[at] >= '0' && text[at] <= '9' && digits < 9) {
            length = length * 10 + static_cast<std::size_t>(text[at].GetValue() - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || at >= text.length() || text[at] != ':' ||
            at + 1 + length > text.length()) {
            site.Stamps = {};
            return;
        }
        // Texts 0 and 1 are the moment and device of stamp 0; text 5 is the device of stamp 2.
        ChangeStamp& stamp = stamps[i / 2];
        (i % 2 == 0 ? stamp.Moment : stamp.Device).assign(text, at + 1, length);
        at += 1 + length;
    }
    if (at != text.length()) {
        site.Stamps = {};
    }
}

wxString EarlierText(const std::vector<EarlierValue>& history)
{
    if (history.empty()) {
        return wxString();
    }
    std::vector<wxString> texts;
    texts.reserve(4 * history.size());
    for (const auto& value : history) {
        // Field and mark share one digit: field 3 is "3", or "8" when replaced apart. This holds
        // only while field numbers stay below 5.
        texts.push_back(
            wxString::Format("%d", static_cast<int>(value.Field) + (value.Apart ? 5 : 0)));
        texts.push_back(value.Value);
        texts.push_back(value.When.Moment);
        texts.push_back(value.When.Device);
    }
    return Pack(texts);
}

std::vector<EarlierValue> ReadEarlier(const wxString& text)
{
    std::vector<EarlierValue> history;
    if (text.empty()) {
        return history;
    }
    const auto texts = Unpack(text);
    if (!texts || texts->size() % 4 != 0) {
        return history;
    }
    for (std::size_t i = 0; i < texts->size(); i += 4) {
        const wxString& field = (*texts)[i];
        if (field.length() != 1 || field[0] < '0' || field[0] > '9') {
            // Only this entry is skipped; a wrong number of texts, above, gives up the whole
            // history.
            continue;
        }
        const int number = static_cast<int>(field[0].GetValue() - '0');
        history.push_back({static_cast<SiteField>(number % 5),
                           (*texts)[i + 1],
                           {(*texts)[i + 2], (*texts)[i + 3]},
                           number >= 5});
    }
    return history;
}

// ReadRecord takes these eleven texts by position and refuses any other count.
wxString RecordText(const SiteRecord& site)
{
    return Pack({site.WebSite, site.SiteUrl, site.UserId, site.UserPassword, site.TimeStamp,
                 site.AdditionalData, wxString::Format("%ld", site.AccessCount), site.Version,
                 site.Id, StampsText(site), EarlierText(site.Earlier)});
}

std::optional<SiteRecord> ReadRecord(const wxString& text)
{
    const auto texts = Unpack(text);
    if (!texts || texts->size() != 11) {
        return std::nullopt;
    }
    const auto& t = *texts;
    SiteRecord site{t[0], t[1], t[2], t[3], t[4], t[5], ParseDecimal(t[6]), t[7]};
    site.Id = t[8];
    // Unreadable stamps or history do not refuse the record: they are left empty and the rest of
    // the site is kept.
    ReadStamps(t[9], site);
    site.Earlier = ReadEarlier(t[10]);
    return site;
}

}  // namespace SiteFields
