#include "KeePassFile.h"

#include "OneTimeCode.h"
#include "formats/CsvFormat.h"

#include <algorithm>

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
        if (!entry.Group.empty()) {
            read.Extras.emplace_back("Group", Text(entry.Group));
        }
        for (const auto& [key, value] : entry.Fields) {
            if (!IsCodeField(key)) {
                read.Extras.emplace_back(Text(key), Text(value));
            }
        }
        if (const wxString code = EntryOneTimeCode(entry); !code.empty()) {
            read.Extras.emplace_back("TOTP", code);
        }
        if (entry.LastModified) {
            read.TimeStamp = FormatText::LocalStamp(static_cast<std::time_t>(*entry.LastModified));
        }
        rows.push_back(MakeImportRow(++number, std::move(read), importStamp));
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
        if (const auto when = FormatText::StampTime(site.TimeStamp)) {
            entry.LastModified = static_cast<std::int64_t>(*when);
        }
    }
    return database;
}
