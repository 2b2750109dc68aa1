/*
 * Matches the header of a CSV file to a known layout and turns the rows below it into FormatRow
 * values. MapColumns does the matching for both DetectCsvFormat and ClosestCsvFormat, and the
 * ColumnMap it gives tells ReadFormatRow which cell feeds which field. ReadFormatRow collects the
 * cells first, then converts the stamp and the access count, and lets the layout's own Finish run
 * last. The FormatText functions convert between local stamps and UTC or epoch times, with stamps
 * kept to four-digit years so that they can be compared as text.
 */
#include "CsvFormat.h"

#include "NameFolding.h"

#include <algorithm>
#include <cstdio>

namespace {

// The last second a stamp can name.
const char* const kLastStamp = "9999-12-31T23:59:59";
// The floor LocalStamp gives for an earlier year.
const char* const kFirstStamp = "1000-01-01T00:00:00";
constexpr long long kLastSecond = 253402214399;  // 9999-12-30T23:59:59Z: in every zone still 9999

}  // namespace

// All five parameters have one type, so swapped arguments would compile. Stamp, access count and
// kind stay without a value, which differs from empty or zero.
FormatRow MakeFormatRow(const wxString& name, const wxString& url, const wxString& loginId,
                        const wxString& password, const wxString& notes)
{
    FormatRow row;
    row.Name = name;
    row.Url = url;
    row.LoginId = loginId;
    row.Password = password;
    row.Notes = notes;
    return row;
}

// Only addresses are kept, so each function must return an object that lives as long as the
// program. The order matters: on a tie, detection keeps the earlier layout.
const std::vector<const CsvFormat*>& CsvFormats()
{
    static const std::vector<const CsvFormat*> formats = {
        &ClavoriumFormat(),      &ChromeFormat(),     &FirefoxFormat(),  &BitwardenFormat(),
        &KeePassXcFormat(),      &KeePassFormat(),    &LastPassFormat(), &OnePasswordFormat(),
        &ApplePasswordsFormat(), &ProtonPassFormat(), &DashlaneFormat(), &NordPassFormat()};
    return formats;
}

// The comparison heeds case: "chrome" is found, "Chrome" gives null.
const CsvFormat* FindCsvFormat(const wxString& name)
{
    for (const CsvFormat* format : CsvFormats()) {
        if (name == format->Name) {
            return format;
        }
    }
    return nullptr;
}

wxString CsvFormatNames(bool exportedOnly)
{
    std::vector<wxString> names;
    for (const CsvFormat* format : CsvFormats()) {
        if (!exportedOnly || format->Write != nullptr) {
            names.emplace_back(format->Name);
        }
    }
    wxString text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The last of several names gets " or ", the others a comma: three names read "a, b or c",
        // two "a or b".
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    return text;
}

namespace {

// MapColumns folds a layout's names but does not trim them, so names in the tables must carry no
// surrounding spaces.
wxString CellKey(const wxString& cell)
{
    wxString trimmed = cell;
    trimmed.Trim(true).Trim(false);
    return FoldName(trimmed);
}

}  // namespace

// For the Chrome layout, the header "name,url,username,password" gives the positions 0, 1, 2, 3
// and -1, four shared cells and nothing missing.
ColumnMap MapColumns(const CsvFormat& format, const std::vector<wxString>& header)
{
    ColumnMap map;
    map.Format = &format;
    map.HeaderSize = header.size();
    map.Position.assign(format.Columns.size(), -1);
    for (std::size_t cell = 0; cell < header.size(); ++cell) {
        const wxString key = CellKey(header[cell]);
        for (std::size_t i = 0; i < format.Columns.size(); ++i) {
            const auto& names = format.Columns[i].Names;
            const bool known = std::any_of(names.begin(), names.end(), [&](const char* name) {
                return FoldName(wxString(name)) == key;
            });
            if (known) {
                // A repeated cell counts here too, although only the first one is read.
                ++map.Shared;
                if (map.Position[i] < 0) {  // of two cells of one name, the first is read
                    map.Position[i] = static_cast<int>(cell);
                }
                // A cell belongs to the first column that knows its name, so it is counted once.
                break;
            }
        }
    }
    for (std::size_t i = 0; i < format.Columns.size(); ++i) {
        if (format.Columns[i].Required && map.Position[i] < 0) {
            map.Missing.emplace_back(format.Columns[i].Names.front());
        }
    }
    return map;
}

std::optional<ColumnMap> DetectCsvFormat(const std::vector<wxString>& header)
{
    std::optional<ColumnMap> best;
    for (const CsvFormat* format : CsvFormats()) {
        ColumnMap map = MapColumns(*format, header);
        // A layout with a required column missing is passed over, however many cells it shares.
        // The strict comparison leaves a tie with the earlier layout.
        if (map.Complete() && (!best || map.Shared > best->Shared)) {
            best = std::move(map);
        }
    }
    return best;
}

ColumnMap ClosestCsvFormat(const std::vector<wxString>& header)
{
    ColumnMap best;
    for (const CsvFormat* format : CsvFormats()) {
        ColumnMap map = MapColumns(*format, header);
        // The first layout is taken unconditionally, so the result has a Format even when no cell
        // matches. On equal shared cells, the layout with fewer missing columns wins.
        if (best.Format == nullptr || map.Shared > best.Shared ||
            (map.Shared == best.Shared && map.Missing.size() < best.Missing.size())) {
            best = std::move(map);
        }
    }
    return best;
}

namespace {

const char* const kUnreadableStamp =
    "the time stamp cannot be read; the time of the import was used";

std::optional<wxString> ReadStamp(StampStyle style, const wxString& text)
{
    switch (style) {
        case StampStyle::None:
            // A layout with a stamp column must name another style, or each filled stamp would be
            // reported as unreadable.
            return std::nullopt;
        case StampStyle::Local:
            return FormatText::IsSiteStamp(text) ? std::optional<wxString>(text) : std::nullopt;
        case StampStyle::UtcIso:
            return FormatText::StampFromUtcIso(text);
        case StampStyle::Milliseconds:
            return FormatText::StampFromMilliseconds(text);
        case StampStyle::Seconds:
            return FormatText::StampFromSeconds(text);
    }
    return std::nullopt;
}

void ReadAccessCount(const wxString& text, FormatRow& row)
{
    constexpr long kMaxCount = 999999999;
    if (text.empty()) {
        row.AccessCount = 0;
        return;
    }
    if (!std::all_of(text.begin(), text.end(), [](wxUniChar c) { return c >= '0' && c <= '9'; })) {
        // Setting Problem refuses the row, while a count that is merely too large is capped with a
        // warning. Signs and spaces inside the cell also end up here.
        row.Problem = "the access count is not a number";
        return;
    }
    long count = 0;
    // The length is tested first, so ToLong sees at most nine digits, which fit even a 32-bit
    // long.
    if (text.length() > 9 || !text.ToLong(&count) || count > kMaxCount) {
        row.AccessCount = kMaxCount;
        row.Warnings.emplace_back("the access count is beyond 999999999; 999999999 was used");
        return;
    }
    row.AccessCount = count;
}

}  // namespace

FormatRow ReadFormatRow(const ColumnMap& map, const std::vector<wxString>& fields)
{
    FormatRow row;
    const CsvFormat& format = *map.Format;
    // Both texts wait until the loop is done. No value means the column is absent; an empty count
    // cell, by contrast, is read as 0.
    std::optional<wxString> stampText;
    std::optional<wxString> countText;
    for (std::size_t i = 0; i < format.Columns.size(); ++i) {
        const int at = map.Position[i];
        // An absent column or a row shorter than the header leaves the field at its default.
        if (at < 0 || static_cast<std::size_t>(at) >= fields.size()) {
            continue;
        }
        const wxString& value = fields[at];
        const CsvColumn& column = format.Columns[i];
        switch (column.What) {
            case Field::Name:
                row.Name = value;
                break;
            case Field::Url:
                row.Url = value;
                break;
            case Field::LoginId:
                row.LoginId = value;
                break;
            case Field::Password:
                row.Password = value;
                break;
            case Field::Notes:
                row.Notes = value;
                break;
            case Field::TimeStamp:
                stampText = value;
                break;
            case Field::AccessCount:
                countText = value;
                break;
            case Field::Kind:
                row.Kind = value;
                break;
            case Field::Email:
                row.Email = value;
                break;
            case Field::Extra:
                // An empty cell would otherwise leave a label with no value in the additional
                // data.
                if (!value.empty()) {
                    row.Extras.emplace_back(column.Label, value);
                }
                break;
            case Field::Unused:
                break;
        }
    }
    if (stampText && !stampText->empty()) {
        // The checks below compare text: "1969-12-31T19:00:00" sorts before "1970", while any
        // stamp of 1970 itself sorts after it. Epoch second 0 gives that first stamp five hours
        // west of Greenwich, and is raised to 1970-01-01.
        row.TimeStamp = ReadStamp(format.Stamps, *stampText);
        if (!row.TimeStamp) {
            row.Warnings.emplace_back(kUnreadableStamp);
        } else if (*row.TimeStamp < "1970" && *row.TimeStamp != Markers::DefaultTimeStamp) {
            row.TimeStamp = "1970-01-01T00:00:00";
            row.Warnings.emplace_back("the time stamp is before 1970; 1970-01-01 was used");
        } else if (*row.TimeStamp == kLastStamp && format.Stamps != StampStyle::Local) {
            row.Warnings.emplace_back("the time stamp is after 9999; 9999-12-31 was used");
        }
    }
    if (countText) {
        ReadAccessCount(*countText, row);
    }
    // Finish comes last because it may rework fields already read, as Bitwarden's does when it
    // moves further addresses from Url to Extras.
    if (format.Finish != nullptr) {
        format.Finish(row);
    }
    return row;
}

// Names are joined without quoting, so a written name must hold no comma or quote. The layout's
// Write must return one cell for each written column, in this order.
wxString HeaderText(const CsvFormat& format)
{
    wxString text;
    for (const CsvColumn& column : format.Columns) {
        if (column.Written) {
            text += (text.empty() ? "" : ",") + wxString(column.Names.front());
        }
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
    // Cutting the path first keeps an @ inside it, as in "shop.example/@me", from being taken for
    // the end of a user name.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    const auto at = rest.rfind('@');
    if (at != wxString::npos) {
        rest = rest.Mid(at + 1);
    }
    if (rest.StartsWith("[")) {
        // Without a closing bracket, npos + 1 wraps to 0 and the host comes out empty.
        rest = rest.substr(0, rest.find(']') + 1);  // an IPv6 address keeps its colons
    } else {
        rest = rest.substr(0, rest.find(':'));
    }
    // Lower serves only the test; the host keeps its own case.
    if (rest.Lower().StartsWith("www.")) {
        rest = rest.Mid(4);
    }
    return rest;
}

wxString LocalStamp(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    // Stamps compare as text: only four-digit years keep time order.
    if (local.tm_year + 1900 > 9999) {
        return kLastStamp;
    }
    if (local.tm_year + 1900 < 1000) {
        return kFirstStamp;
    }
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

namespace {

// The caller must have checked that the text reaches the highest position.
bool DigitsAt(const wxString& text, std::initializer_list<std::size_t> positions)
{
    return std::all_of(positions.begin(), positions.end(),
                       [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; });
}

// "YYYY-MM-DD?HH:MM:SS" with the given separator at ?; fills the fields of tm.
bool ParseStampFields(const wxString& text, wxUniChar separator, std::tm& tm)
{
    // Text after the 19th character is accepted here and left to the callers: IsSiteStamp and
    // StampTime demand exactly 19, StampFromUtcIso examines the rest.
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
    // A second of 60 is allowed, as in a leap second.
    return tm.tm_mon >= 0 && tm.tm_mon < 12 && tm.tm_mday >= 1 && tm.tm_mday <= 31 &&
           tm.tm_hour < 24 && tm.tm_min < 60 && tm.tm_sec < 61;
}

}  // namespace

// The form with a space passes here, but StampTime accepts only the T, so such a stamp has no
// moment.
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
    // -1 lets mktime work out whether summer time applies; the 0 left by parsing would claim
    // standard time for every stamp.
    tm.tm_isdst = -1;
    const std::time_t when = std::mktime(&tm);
    if (when == static_cast<std::time_t>(-1)) {
        return std::nullopt;
    }
    // A time the clocks skipped (summer time) would come back later than it
    // was, and pass for a later change: take the last second before the gap.
    if (LocalStamp(when) > stamp) {
        std::time_t before = when - 3 * 3600;  // no zone skips more
        std::time_t after = when;
        // Halves the span while before reads no later than the stamp and after reads later. Where
        // clocks jump from 02:00 to 03:00 and 02:30 came back as 03:30, this ends on 01:59:59, in
        // about 14 steps for three hours.
        while (after - before > 1) {
            const std::time_t middle = before + (after - before) / 2;
            (LocalStamp(middle) > stamp ? after : before) = middle;
        }
        return before;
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
        // Starts at 1 to step over the point: ".123Z" leaves "Z". The fraction is dropped, not
        // rounded.
        std::size_t digits = 1;
        while (digits < rest.length() && rest[digits] >= '0' && rest[digits] <= '9') {
            ++digits;
        }
        rest = rest.Mid(digits);
    }
    // An offset such as "+02:00" is refused, while a text with no zone at all is read as UTC.
    if (!rest.empty() && rest != "Z") {
        return std::nullopt;
    }
    // timegm takes the fields as UTC whatever the local zone, where mktime would take them as
    // local time.
    return LocalStamp(timegm(&tm));
}

// In a zone two hours ahead, "2024-05-01T12:00:00" gives "2024-05-01T10:00:00Z".
wxString UtcIsoFromStamp(const wxString& stamp)
{
    const auto when = StampTime(stamp);
    if (!when) {
        return wxString();
    }
    std::tm utc{};
    gmtime_r(&*when, &utc);
    // Four digits of year, also for the first days of the year 1000 east of Greenwich.
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

namespace {

// Seconds since the epoch from digits scaled down by divisor; beyond the year
// 9999 the last second of it.
std::optional<wxString> StampFromEpochDigits(const wxString& text, std::size_t maxDigits,
                                             long long divisor)
{
    // The callers' limits of 16 and 13 digits keep the sum below from overflowing a long long. A
    // minus sign is refused, so no time before the epoch gets through.
    if (text.empty() || text.length() > maxDigits ||
        !std::all_of(text.begin(), text.end(), [](wxUniChar c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    long long value = 0;
    for (const wxUniChar c : text) {
        value = value * 10 + (c.GetValue() - '0');
    }
    const long long seconds = value / divisor;
    // Capping before LocalStamp keeps huge values away from the calendar functions. The bound lies
    // a day before the year's end in UTC, so later moments of that year also become the last
    // stamp.
    if (seconds > kLastSecond) {
        return wxString(kLastStamp);
    }
    return LocalStamp(static_cast<std::time_t>(seconds));
}

}  // namespace

std::optional<wxString> StampFromMilliseconds(const wxString& text)
{
    // Sixteen digits of milliseconds span the same range as the thirteen of seconds below.
    // 1714557600123 is read as second 1714557600.
    return StampFromEpochDigits(text, 16, 1000);
}

std::optional<wxString> StampFromSeconds(const wxString& text)
{
    return StampFromEpochDigits(text, 13, 1);
}

wxString NotesFromData(const wxString& additionalData)
{
    // Only a text equal to the marker counts as empty; one that merely contains it is kept whole.
    return additionalData == Markers::EmptyData ? wxString() : additionalData;
}

}  // namespace FormatText
