#pragma once

#include "Records.h"

#include <wx/string.h>

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What a layout makes of one CSV row, before the row is checked for storing.
struct FormatRow {
    wxString Name;  // empty when the layout has no title; the address's host is used
    wxString Url;
    wxString LoginId;
    wxString Password;
    wxString Notes;
    std::optional<wxString> TimeStamp;  // the site's stamp, when the row has a readable one
    std::optional<long> AccessCount;
    // What the data file has no column for, kept as "label: value" lines of the
    // additional data; an empty label keeps lines that are labelled already.
    std::vector<std::pair<wxString, wxString>> Extras;
    std::optional<wxString> Kind;  // the item's kind, when the layout has one
    wxString Email;
    std::string Problem;                // set when the row cannot be taken; names no content
    std::vector<std::string> Warnings;  // taken, but not quite as it was; names no content
    bool NotALogin = false;             // an item of another kind (a card, a note): left out
};

FormatRow MakeFormatRow(const wxString& name, const wxString& url, const wxString& loginId,
                        const wxString& password, const wxString& notes);

enum class Field {
    Name,
    Url,
    LoginId,
    Password,
    Notes,
    TimeStamp,
    AccessCount,
    Kind,
    Email,
    Extra,   // kept in the additional data under Label
    Unused,  // known to the layout, read for nothing
};

// One column of a layout. Header cells match any of Names ignoring case and
// surrounding spaces; the first name is the one written.
struct CsvColumn {
    Field What;
    std::vector<const char*> Names;
    bool Required = false;
    const char* Label = "";  // for Extra
    bool Written = true;     // part of the header this program writes
};

enum class StampStyle { None, Local, UtcIso, Milliseconds, Seconds };

// One CSV layout: its columns, how its stamps read, its own rules and, when it
// is exported, how a site is written.
struct CsvFormat {
    const char* Name;     // as given to --format
    const char* Program;  // the programs that write it
    const char* Source;   // where its header was taken from
    std::vector<CsvColumn> Columns;
    StampStyle Stamps = StampStyle::None;
    void (*Finish)(FormatRow& row) = nullptr;                          // the layout's own rules
    std::vector<wxString> (*Write)(const SiteRecord& site) = nullptr;  // null when not exported
};

const CsvFormat& ClavoriumFormat();
const CsvFormat& ChromeFormat();
const CsvFormat& FirefoxFormat();
const CsvFormat& BitwardenFormat();
const CsvFormat& KeePassXcFormat();
const CsvFormat& KeePassFormat();
const CsvFormat& LastPassFormat();
const CsvFormat& OnePasswordFormat();
const CsvFormat& ApplePasswordsFormat();
const CsvFormat& ProtonPassFormat();
const CsvFormat& DashlaneFormat();
const CsvFormat& NordPassFormat();

// Every layout, in the order they are listed and preferred on a tie.
const std::vector<const CsvFormat*>& CsvFormats();
const CsvFormat* FindCsvFormat(const wxString& name);
// "clavorium, chrome, ... or nordpass".
wxString CsvFormatNames(bool exportedOnly = false);

// Where the columns of one layout are in a file's header.
struct ColumnMap {
    const CsvFormat* Format = nullptr;
    std::vector<int> Position;      // per column of the layout; -1 when absent
    std::vector<wxString> Missing;  // required columns absent, by their first name
    std::size_t Shared = 0;         // header cells the layout knows
    std::size_t HeaderSize = 0;
    bool Complete() const { return Missing.empty(); }
};

ColumnMap MapColumns(const CsvFormat& format, const std::vector<wxString>& header);
// The layout whose required columns are all there and that knows most of the
// header's cells; nothing when none fits.
std::optional<ColumnMap> DetectCsvFormat(const std::vector<wxString>& header);
// The layout sharing most cells with the header, for a refusal to point at.
ColumnMap ClosestCsvFormat(const std::vector<wxString>& header);
// Reads one row of a file whose header gave map; fields has the header's size.
FormatRow ReadFormatRow(const ColumnMap& map, const std::vector<wxString>& fields);
// "name,url,..." as the header row is written.
wxString HeaderText(const CsvFormat& format);

// Shared by the layouts.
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
// Milliseconds or seconds since the epoch to a local stamp; beyond the year
// 9999 gives the last second of it.
std::optional<wxString> StampFromMilliseconds(const wxString& text);
std::optional<wxString> StampFromSeconds(const wxString& text);

// "EmptyData" becomes an empty note and back.
wxString NotesFromData(const wxString& additionalData);

}  // namespace FormatText
