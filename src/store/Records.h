#pragma once

#include <wx/string.h>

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
};

// Everything a data file holds, in the order it is written.
struct DataFileSnapshot {
    ParametersText Parameters;
    std::vector<wxString> LoginIds;  // ascending
    std::vector<SiteRecord> Sites;   // ascending by WebSite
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
}  // namespace Markers

// Decimal text as the database's integer access reads it: leading blanks and a
// sign allowed, digits up to the first other character, 0 when there are none.
long ParseDecimal(const wxString& text);

// The decimal text of a number, as settings are stored and shown: "%ld".
inline wxString DecimalText(long value)
{
    return wxString::Format("%ld", value);
}
