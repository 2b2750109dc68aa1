// KeePassXC: times in UTC, ISO 8601; before 2.6 only the first six columns.
#include "CsvFormat.h"
#include "OneTimeCode.h"

#include <algorithm>

namespace {

// Maps KeePassXC's CSV columns onto the program's fields and also writes that layout. The table
// carries both functions: Finish tidies a row's extras, Write turns a SiteRecord into a row. Write
// puts the record in Root, the very group that Finish drops, so a written row gains no Group extra
// when read back.
void Finish(FormatRow& row)
{
    // Every entry lies under Root: only a group below it says something.
    row.Extras.erase(std::remove_if(row.Extras.begin(), row.Extras.end(),
                                    [](const auto& extra) {
                                        // The whole value must match: "Root/Mail" keeps its Group
                                        // extra, plain "Root" loses it.
                                        return extra.first == "Group" && extra.second == "Root";
                                    }),
                     row.Extras.end());
}

// Ten values in the order of the table's ten columns; reordering one without the other would put
// values in the wrong column.
std::vector<wxString> Write(const SiteRecord& s)
{
    // The record's one stamp fills both Last Modified and Created.
    const wxString stamp = FormatText::UtcIsoFromStamp(s.TimeStamp);
    const wxString notes = FormatText::NotesFromData(s.AdditionalData);
    return {"Root",
            s.WebSite,
            s.UserId,
            s.UserPassword,
            s.SiteUrl,
            WithoutOneTimeCodeLine(notes),
            OneTimeCodeValue(notes).value_or(wxString()),
            "0",
            stamp,
            stamp};
}

}  // namespace

const CsvFormat& KeePassXcFormat()
{
    static const CsvFormat format{"keepassxc",
                                  "KeePassXC",
                                  "Database > Export to CSV, or keepassxc-cli export",
                                  {{Field::Extra, {"Group"}, true, "Group"},
                                   {Field::Name, {"Title"}, true},
                                   {Field::LoginId, {"Username"}, true},
                                   {Field::Password, {"Password"}, true},
                                   {Field::Url, {"URL"}, true},
                                   {Field::Notes, {"Notes"}, true},
                                   {Field::Extra, {"TOTP"}, false, "TOTP"},
                                   {Field::Unused, {"Icon"}},
                                   {Field::TimeStamp, {"Last Modified"}},
                                   {Field::Unused, {"Created"}}},
                                  StampStyle::UtcIso,
                                  Finish,
                                  Write};
    return format;
}
