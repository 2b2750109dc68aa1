/*
 * Converts between UTC millisecond counts, fixed-width moment texts and local site time stamps,
 * and builds per-device change histories and a forward-moving clock on top of them. Conversions go
 * through a day count, so no system calendar call is involved except for local time stamps.
 * SiteVersion keeps one moment per device in a sorted map; parsing, stamping and joining all end
 * in Bound, which caps the map's size. ChangeClock remembers the latest moment observed or issued,
 * so existing moments have to be passed to Observe before NextMoment can order a new change after
 * them. Moments are compared as plain text throughout, which holds only while every one has the
 * same width.
 */
#include "Moments.h"

#include <sodium.h>
#include <wx/datetime.h>
#include <wx/ffile.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string_view>
#include <tuple>
#include <vector>

namespace Moments {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so a leap day falls at the end of its year and the month
    // formula needs no leap case. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe
    // 135080; 4 * 146097 + 135080 - 719468 gives day 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // The -3 is converted to unsigned and the sum wraps round to the right month: March gives 0,
    // and January gives 10.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same March-based year: day 0 gives mp 10 and y 1969, then
// the last two steps turn these into month 1 of 1970.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    // Division truncates toward zero, so a negative z is shifted first to round down; otherwise
    // doe would be computed from a negative remainder.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// Reads count ASCII digits starting at at. The caller must have checked the length, and on failure
// value may hold the digits read so far.
bool Digits(const wxString& text, std::size_t at, std::size_t count, unsigned& value)
{
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const wxUniChar c = text[i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(c.GetValue() - '0');
    }
    return true;
}

}  // namespace

wxString FromMilliseconds(std::int64_t milliseconds)
{
    std::int64_t days = milliseconds / 86400000;
    std::int64_t rest = milliseconds % 86400000;
    // Before 1970 the remainder is negative, so a day is borrowed: -1 becomes day -1 with 86399999
    // left, which is 1969-12-31T23:59:59.999Z.
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    std::int64_t y = 0;
    unsigned m = 0;
    unsigned d = 0;
    CivilFromDays(days, y, m, d);
    // Other years do not fit four digits, and a wider text would break ordering by text.
    if (y < 1 || y > 9999) {
        return wxString();
    }
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(y), m,
                  d, static_cast<int>(rest / 3600000), static_cast<int>(rest / 60000 % 60),
                  static_cast<int>(rest / 1000 % 60), static_cast<int>(rest % 1000));
    return wxString::FromAscii(text);
}

bool ToMilliseconds(const wxString& moment, std::int64_t& milliseconds)
{
    // The length is tested first because the fixed positions after it are indexed directly.
    if (moment.length() != Width || moment[4] != '-' || moment[7] != '-' || moment[10] != 'T' ||
        moment[13] != ':' || moment[16] != ':' || moment[19] != '.' || moment[23] != 'Z') {
        return false;
    }
    unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    if (!Digits(moment, 0, 4, y) || !Digits(moment, 5, 2, mo) || !Digits(moment, 8, 2, d) ||
        !Digits(moment, 11, 2, h) || !Digits(moment, 14, 2, mi) || !Digits(moment, 17, 2, s) ||
        !Digits(moment, 20, 3, ms)) {
        return false;
    }
    // The day is checked only against 31, so 2026-02-30 passes here and counts as March 2.
    // IsMoment is the check that knows each month's length. On any failure milliseconds is left
    // untouched.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) {
        return false;
    }
    milliseconds = (DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s) * 1000 + ms;
    return true;
}

bool IsMoment(const wxString& text)
{
    // Checked field by field: formatting it back costs more than the rest of a merge.
    std::int64_t ignored = 0;
    if (!ToMilliseconds(text, ignored)) {
        return false;
    }
    // The text has already passed ToMilliseconds, so these reads cannot fail and m - 1 stays
    // within the table. February 29 is accepted for 2024 and 2000 but not for 2023 or 1900.
    unsigned y = 0, m = 0, d = 0;
    Digits(text, 0, 4, y);
    Digits(text, 5, 2, m);
    Digits(text, 8, 2, d);
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

wxString FromTimeStamp(const wxString& timeStamp)
{
    if (timeStamp.length() != 19 || timeStamp[10] != 'T') {
        return wxString();
    }
    wxDateTime local;
    wxString::const_iterator end;
    // The parse must use up the whole text. The fields are taken as local time, while GetValue
    // counts from 1970 in UTC, as FromMilliseconds expects.
    if (!local.ParseFormat(timeStamp, "%Y-%m-%dT%H:%M:%S", &end) || end != timeStamp.end() ||
        local.GetYear() < 1970) {
        return wxString();
    }
    return FromMilliseconds(local.GetValue().GetValue());
}

wxString ToTimeStamp(const wxString& moment)
{
    std::int64_t ms = 0;
    if (!ToMilliseconds(moment, ms)) {
        return wxString();
    }
    // Format uses the local time zone by default, and the milliseconds are dropped, so a moment
    // does not survive the trip to a time stamp and back exactly.
    return wxDateTime(wxLongLong(ms)).Format("%Y-%m-%dT%H:%M:%S");
}

std::int64_t NowMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

wxString Next(const wxString& moment)
{
    std::int64_t ms = 0;
    if (!ToMilliseconds(moment, ms)) {
        return wxString();
    }
    // After Moments::Last the year would be 10000, so the result is empty.
    return FromMilliseconds(ms + 1);
}

const wxString& ThisDevice()
{
    // Worked out once, on the first call, and kept for the rest of the run.
    static const wxString device = [] {
        // The machine id names the computer across runs and users; only a
        // digest of it is ever written.
        wxString id;
        for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
            wxFFile file(path, "r");
            // Trim removes the trailing newline from id itself, so the line ending does not enter
            // the digest. A blank file counts as missing and the next path is tried.
            if (file.IsOpened() && file.ReadAll(&id) && !id.Trim().empty()) {
                break;
            }
            id.clear();
        }
        if (id.empty()) {
            id = wxGetFullHostName();
        }
        // Named, so that the bytes hashed live as long as the hashing.
        const wxString named = "Clavorium device " + id;
        const wxScopedCharBuffer bytes = named.utf8_str();
        unsigned char digest[4];
        crypto_generichash(digest, sizeof digest,
                           reinterpret_cast<const unsigned char*>(bytes.data()), bytes.length(),
                           nullptr, 0);
        // Two characters for each of the four bytes, plus the terminating null: nine in all.
        char hex[sizeof digest * 2 + 1];
        sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
        return wxString::FromAscii(hex);
    }();
    return device;
}

}  // namespace Moments

const wxString SiteVersion::FoldedDevice = "-";

bool SiteVersion::Parse(const wxString& text, SiteVersion& version)
{
    version.Stamps.clear();
    if (text.empty()) {
        return true;
    }
    // Read in place: every site a merge works out comes through here.
    const wchar_t* const chars = text.wx_str();
    const std::size_t length = text.length();
    std::size_t at = 0;
    // at may equal length: a trailing blank leaves an entry with no '=', which is refused below.
    // Without one, at ends at length + 1 and the loop stops.
    while (at <= length) {
        std::size_t space = text.find(' ', at);
        if (space == wxString::npos) {
            space = length;
        }
        // Devices are in ascending order, each once, and hold no blank or '='.
        const std::size_t equals = text.find('=', at);
        const std::wstring_view device(chars + at, equals < space ? equals - at : 0);
        if (equals >= space || equals == at ||
            (!version.Stamps.empty() &&
             device.compare(std::wstring_view(version.Stamps.rbegin()->first.wx_str(),
                                              version.Stamps.rbegin()->first.length())) <= 0)) {
            version.Stamps.clear();
            return false;
        }
        // The order check above makes the end the right place for each entry, so building the map
        // needs no search.
        const auto entry = version.Stamps.emplace_hint(
            version.Stamps.end(), std::piecewise_construct,
            std::forward_as_tuple(device.data(), device.size()),
            std::forward_as_tuple(chars + equals + 1, space - equals - 1));
        if (!Moments::IsMoment(entry->second)) {
            version.Stamps.clear();
            return false;
        }
        at = space + 1;
    }
    // A text naming more than MaxDevices devices is accepted but folded, so Text may then differ
    // from what was parsed.
    version.Bound();
    return true;
}

wxString SiteVersion::Text() const
{
    wxString text;
    for (const auto& [device, moment] : Stamps) {
        if (!text.empty()) {
            text += ' ';
        }
        text << device << '=' << moment;
    }
    return text;
}

wxString SiteVersion::Moment() const
{
    wxString latest;
    for (const auto& entry : Stamps) {
        if (entry.second.compare(latest) > 0) {
            latest = entry.second;
        }
    }
    return latest;
}

// Takes Width characters after each '=' without checking them, so it gives a true moment only for
// a text that Parse would accept. The views point into text, and the result is copied out before
// returning.
wxString SiteVersion::LatestIn(const wxString& text)
{
    // Compared where they stand: only the latest is copied.
    const std::wstring_view chars(text.wx_str(), text.length());
    std::wstring_view latest;
    for (std::size_t at = chars.find('='); at != std::wstring_view::npos;
         at = chars.find('=', at + 1)) {
        const std::wstring_view moment = chars.substr(at + 1, Moments::Width);
        if (moment.compare(latest) > 0) {
            latest = moment;
        }
    }
    return latest.empty() ? wxString() : wxString(latest.data(), latest.size());
}

void SiteVersion::Stamp(const wxString& device, const wxString& moment)
{
    // Overwrites without comparing: an earlier moment would move the device's entry back. The
    // caller must supply one later than those held.
    Stamps[device] = moment;
    Bound();
}

void SiteVersion::Bound()
{
    if (Stamps.size() <= MaxDevices) {
        return;
    }
    // The latest devices stay apart, by moment then name, the same on every
    // computer; the rest become one, so joins in any order agree.
    std::vector<std::pair<wxString, wxString>> apart;
    wxString folded;
    for (const auto& [device, moment] : Stamps) {
        if (device == FoldedDevice) {
            folded = moment;
        } else {
            apart.emplace_back(moment, device);
        }
    }
    std::sort(apart.begin(), apart.end(), std::greater<>());
    // One place is reserved for the folded entry. With 33 named devices and no fold yet, the
    // latest 31 stay and two are folded, which leaves 32 entries.
    for (std::size_t i = MaxDevices - 1; i < apart.size(); ++i) {
        if (apart[i].first.compare(folded) > 0) {
            folded = apart[i].first;
        }
        Stamps.erase(apart[i].second);
    }
    Stamps[FoldedDevice] = folded;
}

// An empty other is always seen. A device missing here counts as unseen unless a folded entry
// exists whose moment is at least as late.
bool SiteVersion::HasSeen(const SiteVersion& other) const
{
    const auto folded = Stamps.find(FoldedDevice);
    for (const auto& [device, moment] : other.Stamps) {
        auto mine = Stamps.find(device);
        if (mine == Stamps.end()) {
            mine = folded;  // a device folded here has been seen up to that moment
        }
        if (mine == Stamps.end() || mine->second.compare(moment) < 0) {
            return false;
        }
    }
    return true;
}

void SiteVersion::Join(const SiteVersion& other)
{
    for (const auto& [device, moment] : other.Stamps) {
        // A device not yet present gets an empty text, which orders before every moment, so the
        // other's moment replaces it.
        wxString& mine = Stamps[device];
        if (mine.compare(moment) < 0) {
            mine = moment;
        }
    }
    // Folding waits until every entry is in, so the choice of devices kept apart is made on the
    // whole union.
    Bound();
}

ChangeClock::ChangeClock(Now now, wxString device)
    : Clock(std::move(now)), DeviceName(std::move(device))
{
    if (!Clock) {
        Clock = Moments::NowMilliseconds;
    }
}

void ChangeClock::Observe(const wxString& moment)
{
    // Also covers the empty moment, which never orders after LatestMoment.
    if (moment.compare(LatestMoment) <= 0) {
        return;
    }
    const std::int64_t now = Clock();
    std::int64_t ms = 0;
    // A moment exactly one day ahead is still taken as it is. Beyond that, or when malformed, the
    // clock's own reading stands in, and only if it moves LatestMoment forward, so one far-off
    // moment cannot drag later changes along with it.
    if (!Moments::ToMilliseconds(moment, ms) || ms > now + Moments::DayMilliseconds) {
        const wxString reading = Moments::FromMilliseconds(now);
        if (reading.compare(LatestMoment) > 0) {
            LatestMoment = reading;
        }
        return;
    }
    LatestMoment = moment;
}

wxString ChangeClock::NextMoment()
{
    wxString moment = Moments::FromMilliseconds(Clock());
    if (!LatestMoment.empty()) {
        // Empty only past the format's last moment, which Observe keeps out.
        const wxString after = Moments::Next(LatestMoment);
        // If the clock reads 09:00:00.000 and the latest moment is 09:00:05.000, the result is
        // 09:00:05.001. Two calls within the same millisecond also differ, since each result is
        // stored as the latest.
        if (after.compare(moment) > 0) {
            moment = after;
        }
    }
    LatestMoment = moment;
    return moment;
}
