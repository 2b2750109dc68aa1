#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

// One row of Sites.
struct SiteRecord {
    wxString WebSite;
    wxString SiteUrl;
    wxString UserId;
    wxString UserPassword;
    wxString TimeStamp;
    wxString AdditionalData;
    long AccessCount = 0;
    // Its change history (SiteVersion's text): moves when the content changes,
    // never when the site is used.
    wxString Version{};
};

// The Parameters row as the database stores it: every column is text.
struct ParametersText {
    wxString FileVersion;
    wxString AppVersion;
    wxString ApplicationPassword;
    wxString SecondsToShutApplication;
    wxString SecondsToErasePassword;
    wxString PrinterPaperId;
    wxString DisplayPasswordMessage;
    wxString FontSize;
    wxString AutoConnect;
    wxString SecondsShutoffLag;
    wxString PreferredLastUpdate;
    // The moment the password or a setting last changed; empty when unknown.
    wxString Changed{};
};

// What is left of a removed site or login id, so that a merge with a copy that
// still holds it removes it there too. Sites are named by their folded name.
struct Deletion {
    wxString Name;
    wxString Moment;
    long AccessCount = 0;  // a site's, kept so that merges in any order agree
    wxString TimeStamp{};
    wxString Version{};  // a site's: the histories of what was removed, for the same reason
    bool operator==(const Deletion& o) const
    {
        return Name == o.Name && Moment == o.Moment && AccessCount == o.AccessCount &&
               TimeStamp == o.TimeStamp && Version == o.Version;
    }
};

// Everything a data file holds, in the order it is written.
struct DataFileSnapshot {
    ParametersText Parameters;
    std::vector<wxString> LoginIds;  // ascending
    // The moment each login id was added, parallel to LoginIds; an entry
    // missing or empty is unknown.
    std::vector<wxString> LoginIdMoments{};
    std::vector<SiteRecord> Sites;             // ascending by WebSite
    std::vector<Deletion> SiteDeletions{};     // ascending by Name
    std::vector<Deletion> LoginIdDeletions{};  // ascending by Name
};

// The sites of a file, handed over one at a time in file order, so that a
// save need not hold a copy of every site: each may be one record, reused.
struct SiteStream {
    using Each = std::function<void(const SiteRecord&)>;
    std::function<void(const Each&)> ForEach;
    std::size_t Count = 0;
    // Of all their texts, in characters: room for the record text is made once.
    std::size_t TextLength = 0;
};

namespace Markers {
inline const wxString CurrentFileVersion = "FV1.11";
inline const wxString EndMarker = "LAST_RECORD";
inline const wxString EmptyData = "EmptyData";
inline const wxString DefaultTimeStamp = "1000-01-01 00:00:00";
inline const wxString ShowMessage = "OuiAfficher";
inline const wxString HideMessage = "NonAfficher";
inline const wxString AutoConnectOn = "OUI";
inline const wxString AutoConnectOff = "NON";
// The section of change moments after the end marker, and its last record.
inline const wxString ChangesTag = "CHANGES1";
inline const wxString ChangesEnd = "END_CHANGES";
}  // namespace Markers

// Decimal text as the database's integer access reads it: leading blanks and a
// sign allowed, digits up to the first other character, 0 when there are none.
long ParseDecimal(const wxString& text);

// The decimal text of a number, as settings are stored and shown: "%ld".
inline wxString DecimalText(long value)
{
    return wxString::Format("%ld", value);
}
