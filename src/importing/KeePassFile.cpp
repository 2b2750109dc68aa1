#include "KeePassFile.h"

#include "DataFile.h"
#include "Moments.h"
#include "OneTimeCode.h"
#include "SiteFields.h"
#include "formats/CsvFormat.h"

#include <algorithm>
#include <optional>

namespace {

wxString Text(const PlainBytes& bytes)
{
    return wxString::FromUTF8(bytes.data(), bytes.size());
}

PlainBytes Bytes(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return PlainBytes(utf8.data(), utf8.length());
}

const PlainBytes* FieldOf(const Kdbx::Entry& entry, const char* key)
{
    for (const auto& [name, value] : entry.Fields) {
        if (name == key) {
            return &value;
        }
    }
    return nullptr;
}

// A seed with settings: bare when they are the usual ones.
wxString CodeOf(const wxString& seed, const wxString& digits, const wxString& period,
                const wxString& algorithm)
{
    wxString compact = seed;
    compact.Replace(" ", "");
    compact.MakeUpper();
    if ((digits.empty() || digits == "6") && (period.empty() || period == "30") &&
        (algorithm.empty() || algorithm == "SHA1")) {
        return compact;
    }
    wxString uri = "otpauth://totp/?secret=" + compact;
    if (!digits.empty()) {
        uri += "&digits=" + digits;
    }
    if (!period.empty()) {
        uri += "&period=" + period;
    }
    if (!algorithm.empty()) {
        uri += "&algorithm=" + algorithm;
    }
    return uri;
}

// Fields that carry the one-time code, left out of the additional data.
bool IsCodeField(const PlainBytes& key)
{
    static const char* const names[] = {"otp",
                                        "TimeOtp-Secret-Base32",
                                        "TimeOtp-Length",
                                        "TimeOtp-Period",
                                        "TimeOtp-Algorithm",
                                        "TOTP Seed",
                                        "TOTP Settings"};
    return std::any_of(std::begin(names), std::end(names),
                       [&key](const char* name) { return key == name; });
}

// Letters, digits and -._~ as they are; the rest percent-encoded.
wxString UriLabel(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    wxString out;
    for (std::size_t i = 0; i < utf8.length(); ++i) {
        const auto c = static_cast<unsigned char>(utf8.data()[i]);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += wxString::Format("%%%02X", c);
        }
    }
    return out;
}

// The moment of a KeePass time, seconds since 1970; empty when it has none.
wxString MomentOf(const std::optional<std::int64_t>& seconds)
{
    return seconds ? Moments::FromMilliseconds(*seconds * 1000) : wxString();
}

// The additional data an entry's notes, group and other fields make.
void AddExtras(const Kdbx::Entry& entry, const PlainBytes& group, FormatRow& read)
{
    if (!group.empty()) {
        read.Extras.emplace_back("Group", Text(group));
    }
    for (const auto& [key, value] : entry.Fields) {
        if (!IsCodeField(key)) {
            read.Extras.emplace_back(Text(key), Text(value));
        }
    }
    if (const wxString code = EntryOneTimeCode(entry); !code.empty()) {
        read.Extras.emplace_back("TOTP", code);
    }
}

// An entry's state as a site's five fields, as the import makes them.
SiteRecord StateOf(const Kdbx::Entry& entry, const PlainBytes& group)
{
    FormatRow read;
    read.Name = Text(entry.Title);
    read.Url = Text(entry.Url);
    read.LoginId = Text(entry.UserName);
    read.Password = Text(entry.Password);
    read.Notes = Text(entry.Notes);
    AddExtras(entry, group, read);
    SiteRecord site;
    site.WebSite = read.Name.empty() ? FormatText::HostName(read.Url) : read.Name;
    site.SiteUrl = read.Url;
    site.UserId = read.LoginId;
    site.UserPassword = read.Password;
    const wxString data = NotesWithExtras(read);
    site.AdditionalData = data.empty() ? Markers::EmptyData : data;
    return site;
}

// The values each earlier state held that the next newer one replaced, at
// that state's moment, on no known computer; within the history's bounds,
// the newest kept. Two states at a time, and the history bounded at each
// step: a file's long history costs no more memory than a short one.
std::vector<EarlierValue> EarlierOf(const Kdbx::Entry& entry)
{
    std::vector<EarlierValue> earlier;
    if (entry.History.empty()) {
        return earlier;
    }
    SiteRecord newer = StateOf(entry, entry.Group);
    std::vector<EarlierValue> replaced;
    for (auto old = entry.History.rbegin(); old != entry.History.rend(); ++old) {
        SiteRecord state = StateOf(*old, entry.Group);
        const ChangeStamp when{MomentOf(old->LastModified), UnknownDevice};
        replaced.clear();
        for (const SiteField f : kSiteFields) {
            if (state.Field(f) != newer.Field(f)) {
                replaced.push_back({f, state.Field(f), when});
            }
        }
        SiteFields::AddEarlier(earlier, replaced);
        SwapSites(newer, state);
    }
    return earlier;
}

// A site's fields as an entry's; the one-time code as an otpauth:// URI in otp.
void FillEntry(const SiteRecord& site, Kdbx::Entry& entry)
{
    entry.Title = Bytes(site.WebSite);
    entry.UserName = Bytes(site.UserId);
    entry.Password = Bytes(site.UserPassword);
    entry.Url = Bytes(site.SiteUrl);
    const wxString notes = FormatText::NotesFromData(site.AdditionalData);
    entry.Notes = Bytes(WithoutOneTimeCodeLine(notes));
    if (const auto code = OneTimeCodeValue(notes)) {
        wxString uri = *code;
        if (!uri.Lower().StartsWith("otpauth://")) {
            wxString seed = uri;
            seed.Replace(" ", "");
            seed.MakeUpper();
            uri = "otpauth://totp/" + UriLabel(site.WebSite) + ":" + UriLabel(site.UserId) +
                  "?secret=" + seed + "&period=30&digits=6&issuer=" + UriLabel(site.WebSite);
        }
        entry.Fields.emplace_back("otp", Bytes(uri));
    }
}

// The site's fields with those of its earlier values applied from the newest
// on: the states it went through, newest first, each dated by its value.
std::vector<Kdbx::Entry> HistoryOf(const SiteRecord& site, const Kdbx::Entry& current)
{
    std::vector<Kdbx::Entry> history;
    SiteRecord state = site;
    for (const EarlierValue& value : site.Earlier) {
        state.Field(value.Field) = value.Value;
        Kdbx::Entry& old = history.emplace_back();
        FillEntry(state, old);
        old.Created = current.Created;
        std::int64_t milliseconds = 0;
        if (Moments::ToMilliseconds(value.When.Moment, milliseconds)) {
            old.LastModified = milliseconds / 1000;
        }
    }
    std::reverse(history.begin(), history.end());  // oldest first, as KeePass keeps it
    return history;
}

}  // namespace

wxString EntryOneTimeCode(const Kdbx::Entry& entry)
{
    if (const PlainBytes* otp = FieldOf(entry, "otp"); otp != nullptr && !otp->empty()) {
        return Text(*otp);
    }
    if (const PlainBytes* seed = FieldOf(entry, "TimeOtp-Secret-Base32")) {
        const auto text = [&entry](const char* key) {
            const PlainBytes* value = FieldOf(entry, key);
            return value == nullptr ? wxString() : Text(*value);
        };
        wxString algorithm = text("TimeOtp-Algorithm");  // "HMAC-SHA-256"
        algorithm.Replace("HMAC-", "");
        algorithm.Replace("-", "");
        return CodeOf(Text(*seed), text("TimeOtp-Length"), text("TimeOtp-Period"), algorithm);
    }
    if (const PlainBytes* seed = FieldOf(entry, "TOTP Seed")) {
        // "30;6": the period, then the digits.
        wxString period;
        wxString digits;
        if (const PlainBytes* settings = FieldOf(entry, "TOTP Settings")) {
            const wxString text = Text(*settings);
            period = text.BeforeFirst(';');
            digits = text.AfterFirst(';');
        }
        return CodeOf(Text(*seed), digits, period, wxString());
    }
    return wxString();
}

std::vector<ImportRow> KeePassRows(Kdbx::Database& database, const wxString& importStamp)
{
    Kdbx::ResolveReferences(database);
    std::vector<ImportRow> rows;
    rows.reserve(database.Entries.size());
    std::size_t number = 0;
    for (Kdbx::Entry& entry : database.Entries) {
        // Swapped in, not copied: wxString has no move.
        FormatRow read;
        for (const auto& [field, from] : {std::pair{&read.Name, &entry.Title},
                                          {&read.Url, &entry.Url},
                                          {&read.LoginId, &entry.UserName},
                                          {&read.Password, &entry.Password},
                                          {&read.Notes, &entry.Notes}}) {
            wxString text = Text(*from);
            field->swap(text);
        }
        AddExtras(entry, entry.Group, read);
        if (entry.LastModified) {
            read.TimeStamp = FormatText::LocalStamp(static_cast<std::time_t>(*entry.LastModified));
        }
        rows.push_back(MakeImportRow(++number, std::move(read), importStamp));
        rows.back().Site.Earlier = EarlierOf(entry);
        entry = Kdbx::Entry();
    }
    return rows;
}

Kdbx::Database KeePassDatabase(const std::vector<SiteRecord>& sites)
{
    Kdbx::Database database;
    database.Entries.reserve(sites.size());
    for (const SiteRecord& site : sites) {
        Kdbx::Entry& entry = database.Entries.emplace_back();
        FillEntry(site, entry);
        const wxString& id = site.Id.empty() ? SiteFields::DerivedId(site.WebSite) : site.Id;
        entry.Uuid = Kdbx::StableUuid(id.utf8_string());
        if (const auto when = FormatText::StampTime(site.TimeStamp)) {
            entry.LastModified = static_cast<std::int64_t>(*when);
        }
        entry.History = HistoryOf(site, entry);
    }
    return database;
}
