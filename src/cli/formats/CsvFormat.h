#pragma once

#include "Records.h"

#include <wx/string.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

// What a format makes of one CSV row, before the row is checked for storing.
struct FormatRow {
    wxString Name;  // empty when the format has no title; the address's host is used
    wxString Url;
    wxString LoginId;
    wxString Password;
    wxString Notes;
    std::optional<wxString> TimeStamp;  // the site's stamp, when the row has one
    std::optional<long> AccessCount;
    std::string Problem;     // set when a value cannot be read; names no content
    bool NotALogin = false;  // an item of another kind (a card, a note): left out
};

FormatRow MakeFormatRow(const wxString& name, const wxString& url, const wxString& loginId,
                        const wxString& password, const wxString& notes);

// One CSV layout: its header row, how a row is read and how a site is written.
struct CsvFormat {
    const char* Name;  // as given to --format
    const char* Program;
    std::vector<const char*> Columns;
    FormatRow (*Read)(const std::vector<wxString>& fields);
    std::vector<wxString> (*Write)(const SiteRecord& site);  // null when not exported
};

const CsvFormat& ClavoriumFormat();
const CsvFormat& ChromeFormat();
const CsvFormat& FirefoxFormat();
const CsvFormat& BitwardenFormat();
const CsvFormat& KeePassXcFormat();

// Every format, in the order they are tried and listed.
const std::vector<const CsvFormat*>& CsvFormats();
const CsvFormat* FindCsvFormat(const wxString& name);
// The format whose header row is exactly this one.
const CsvFormat* DetectCsvFormat(const std::vector<wxString>& header);
// "name,url,..." as the header row is written.
wxString HeaderText(const CsvFormat& format);

// Shared by the formats.
namespace FormatText {

// The host of an address without "www.": "https://www.shop.example:8443/x" gives
// "shop.example".
wxString HostName(const wxString& url);

// Site stamps are local time, "%Y-%m-%dT%H:%M:%S".
wxString LocalStamp(std::time_t when);
bool IsSiteStamp(const wxString& text);
// The moment of a local stamp; nothing for the stamp of old files or a bad text.
std::optional<std::time_t> StampTime(const wxString& stamp);

// "2024-05-01T10:00:00Z" (a fraction of a second allowed) to a local stamp.
std::optional<wxString> StampFromUtcIso(const wxString& text);
wxString UtcIsoFromStamp(const wxString& stamp);  // empty when it has no moment
// Milliseconds since the epoch to a local stamp.
std::optional<wxString> StampFromMilliseconds(const wxString& text);

// "EmptyData" becomes an empty note and back.
wxString NotesFromData(const wxString& additionalData);

}  // namespace FormatText
