/*
 * Keeps the list of CSV layouts, finds one by name or by header row, and converts the text the
 * layouts share. Both searches walk CsvFormats, so a layout absent from that list can be neither
 * named nor recognised. Stamps pass through ParseStampFields into a tm, which StampTime takes as
 * local time and StampFromUtcIso as UTC; LocalStamp turns the resulting moment back into stored
 * text. Text that cannot be read gives an empty result, not a guessed time.
 */
#include "CsvFormat.h"

#include <algorithm>

FormatRow MakeFormatRow(const wxString& name, const wxString& url, const wxString& loginId,
                        const wxString& password, const wxString& notes)
{
    // The stamp and the count stay unset and Problem stays empty, for the calling reader to fill
    // in.
    FormatRow row;
    row.Name = name;
    row.Url = url;
    row.LoginId = loginId;
    row.Password = password;
    row.Notes = notes;
    return row;
}

const std::vector<const CsvFormat*>& CsvFormats()
{
    // Built on the first call from functions that hold their own statics, so the pointers stay
    // valid without depending on initialisation order between source files.
    static const std::vector<const CsvFormat*> formats = {&ClavoriumFormat(), &ChromeFormat(),
                                                          &FirefoxFormat(), &BitwardenFormat(),
                                                          &KeePassXcFormat()};
    return formats;
}

const CsvFormat* FindCsvFormat(const wxString& name)
{
    for (const CsvFormat* format : CsvFormats()) {
        if (name == format->Name) {
            return format;
        }
    }
    return nullptr;
}

const CsvFormat* DetectCsvFormat(const std::vector<wxString>& header)
{
    for (const CsvFormat* format : CsvFormats()) {
        // Giving both ends of both ranges makes a missing or extra column a mismatch. Order and
        // letter case count too, so "url" does not match "URL".
        if (std::equal(header.begin(), header.end(), format->Columns.begin(), format->Columns.end(),
                       [](const wxString& a, const char* b) { return a == b; })) {
            return format;
        }
    }
    return nullptr;
}

wxString HeaderText(const CsvFormat& format)
{
    wxString text;
    for (const char* column : format.Columns) {
        text += (text.empty() ? "" : ",") + wxString(column);
    }
    return text;
}

namespace FormatText {

wxString HostName(const wxString& url)
{
    wxString rest = url;
    const auto scheme = rest.find("://");
    if (scheme != wxString::npos) {
        rest = rest.Mid(scheme + 3);
    }
    rest = rest.substr(0, rest.find_first_of("/?#"));
    const auto at = rest.rfind('@');
    if (at != wxString::npos) {
        rest = rest.Mid(at + 1);
    }
    if (rest.StartsWith("[")) {
        rest = rest.substr(0, rest.find(']') + 1);  // an IPv6 address keeps its colons
    } else {
        rest = rest.substr(0, rest.find(':'));
    }
    if (rest.Lower().StartsWith("www.")) {
        rest = rest.Mid(4);
    }
    return rest;
}

wxString LocalStamp(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

namespace {

bool DigitsAt(const wxString& text, std::initializer_list<std::size_t> positions)
{
    // Positions are not checked against the length; the caller does that first.
    return std::all_of(positions.begin(), positions.end(),
                       [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; });
}

// "YYYY-MM-DD?HH:MM:SS" with the given separator at ?; fills the fields of tm.
bool ParseStampFields(const wxString& text, wxUniChar separator, std::tm& tm)
{
    // The length test must come first, since the rest index up to 18. Longer text passes, and
    // callers decide what may follow the 19 characters.
    if (text.length() < 19 || !DigitsAt(text, {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) ||
        text[4] != '-' || text[7] != '-' || text[10] != separator || text[13] != ':' ||
        text[16] != ':') {
        return false;
    }
    const auto number = [&](std::size_t at, std::size_t width) {
        long value = 0;
        for (std::size_t i = at; i < at + width; ++i) {
            value = value * 10 + static_cast<long>(text[i].GetValue() - '0');
        }
        return static_cast<int>(value);
    };
    tm = std::tm{};
    tm.tm_year = number(0, 4) - 1900;
    tm.tm_mon = number(5, 2) - 1;
    tm.tm_mday = number(8, 2);
    tm.tm_hour = number(11, 2);
    tm.tm_min = number(14, 2);
    tm.tm_sec = number(17, 2);
    // Second 60 is let through for a leap second. The fields are already filled when this returns
    // false.
    return tm.tm_mon >= 0 && tm.tm_mon < 12 && tm.tm_mday >= 1 && tm.tm_mday <= 31 &&
           tm.tm_hour < 24 && tm.tm_min < 60 && tm.tm_sec < 61;
}

}  // namespace

bool IsSiteStamp(const wxString& text)
{
    std::tm tm{};
    return text.length() == 19 &&
           (ParseStampFields(text, 'T', tm) || ParseStampFields(text, ' ', tm));
}

std::optional<std::time_t> StampTime(const wxString& stamp)
{
    std::tm tm{};
    if (stamp.length() != 19 || !ParseStampFields(stamp, 'T', tm)) {
        return std::nullopt;
    }
    // Lets mktime work out whether summer time applies; the 0 left by parsing would shift summer
    // stamps by an hour.
    tm.tm_isdst = -1;
    const std::time_t when = std::mktime(&tm);
    if (when == static_cast<std::time_t>(-1)) {
        return std::nullopt;
    }
    return when;
}

std::optional<wxString> StampFromUtcIso(const wxString& text)
{
    std::tm tm{};
    if (!ParseStampFields(text, 'T', tm)) {
        return std::nullopt;
    }
    wxString rest = text.Mid(19);
    if (rest.StartsWith(".")) {
        // Counting starts at 1 for the dot: ".250Z" gives 4, which leaves "Z".
        std::size_t digits = 1;
        while (digits < rest.length() && rest[digits] >= '0' && rest[digits] <= '9') {
            ++digits;
        }
        rest = rest.Mid(digits);
    }
    // An offset such as "+02:00" is refused, because the fields are read as UTC below.
    if (!rest.empty() && rest != "Z") {
        return std::nullopt;
    }
    return LocalStamp(timegm(&tm));
}

wxString UtcIsoFromStamp(const wxString& stamp)
{
    const auto when = StampTime(stamp);
    if (!when) {
        return wxString();
    }
    std::tm utc{};
    gmtime_r(&*when, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::optional<wxString> StampFromMilliseconds(const wxString& text)
{
    // Sixteen digits at most keep the sum below within long long. "1714557600123" becomes
    // 1714557600 seconds, the fraction dropped.
    if (text.empty() || text.length() > 16 ||
        !std::all_of(text.begin(), text.end(), [](wxUniChar c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    long long milliseconds = 0;
    for (const wxUniChar c : text) {
        milliseconds = milliseconds * 10 + (c.GetValue() - '0');
    }
    return LocalStamp(static_cast<std::time_t>(milliseconds / 1000));
}

wxString NotesFromData(const wxString& additionalData)
{
    return additionalData == Markers::EmptyData ? wxString() : additionalData;
}

}  // namespace FormatText
