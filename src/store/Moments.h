#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <map>

// Moments order the changes made on several computers. A moment is UTC with
// milliseconds, "2026-12-01T09:00:00.000Z": fixed width, so text order is time
// order, and the empty text orders before every moment.
namespace Moments {

constexpr std::size_t Width = 24;
constexpr std::int64_t DayMilliseconds = 86400000;

// The format's last moment: nothing can come after it.
inline const wxString Last = "9999-12-31T23:59:59.999Z";

// Milliseconds since 1970 as a moment, and back; nothing for a malformed text.
wxString FromMilliseconds(std::int64_t milliseconds);
bool ToMilliseconds(const wxString& moment, std::int64_t& milliseconds);
bool IsMoment(const wxString& text);

// The moment of a site time stamp ("2024-03-05T14:07:09", local time), for
// sites written by releases that kept no change moments. The stamps of old
// files ("1000-01-01 00:00:00") and anything unreadable give the empty moment.
wxString FromTimeStamp(const wxString& timeStamp);

// A moment as a site time stamp of this computer's local time; empty for a
// malformed one.
wxString ToTimeStamp(const wxString& moment);

// This computer's clock, in milliseconds since 1970, UTC.
std::int64_t NowMilliseconds();

// The moment one millisecond after a moment.
wxString Next(const wxString& moment);

// The short name of this computer in change histories: eight hexadecimal
// characters derived from the machine's id, the same for every run on it.
const wxString& ThisDevice();

}  // namespace Moments

// A site's change history: for each computer that changed it, the moment of
// its latest change this copy has seen. The site's own moment is the latest of
// them. A version that holds every entry of another at least as late has seen
// that one's change; when neither has seen the other, they are concurrent.
class SiteVersion {
public:
    SiteVersion() = default;
    // "device=moment device=moment", devices in ascending order; nothing for
    // a malformed text.
    static bool Parse(const wxString& text, SiteVersion& version);
    wxString Text() const;

    bool Empty() const { return Stamps.empty(); }
    std::size_t Size() const { return Stamps.size(); }
    // So that no history grows with the number of computers or runs, the
    // devices beyond these are folded into one entry, FoldedDevice, at the
    // latest of their moments.
    static constexpr std::size_t MaxDevices = 32;
    static const wxString FoldedDevice;
    wxString Moment() const;
    // The moment of a version's text, without parsing it whole.
    static wxString LatestIn(const wxString& text);
    // A change made on device at moment, after everything this version holds.
    void Stamp(const wxString& device, const wxString& moment);
    // Whether this version has seen every change other holds.
    bool HasSeen(const SiteVersion& other) const;
    // Every change either holds.
    void Join(const SiteVersion& other);

    bool operator==(const SiteVersion& other) const { return Stamps == other.Stamps; }
    // Device to moment.
    const std::map<wxString, wxString>& Entries() const { return Stamps; }

private:
    void Bound();
    std::map<wxString, wxString> Stamps;
};

// New moments for changes: the later of now and one millisecond past the
// latest moment the data holds, so a change made after merging another
// computer's change orders after it even when this computer's clock is behind.
class ChangeClock {
public:
    using Now = std::function<std::int64_t()>;  // milliseconds since 1970, UTC
    explicit ChangeClock(Now now = {}, wxString device = Moments::ThisDevice());

    const wxString& Device() const { return DeviceName; }
    // Takes note of a moment the data holds. One later than this clock by
    // more than a day is a clock out of step, or planted: it counts as now.
    void Observe(const wxString& moment);
    wxString NextMoment();
    const wxString& Latest() const { return LatestMoment; }

private:
    Now Clock;
    wxString DeviceName;
    wxString LatestMoment;
};
