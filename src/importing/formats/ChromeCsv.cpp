// Chrome, Edge and Brave: no stamp; the note column came later.
#include "CsvFormat.h"

namespace {

std::vector<wxString> Write(const SiteRecord& s)
{
    // These cells must follow the order of the format's columns, because HeaderText writes their
    // names in that order and nothing pairs a cell with its name.
    return {s.WebSite, s.SiteUrl, s.UserId, s.UserPassword,
            FormatText::NotesFromData(s.AdditionalData)};
}

}  // namespace

const CsvFormat& ChromeFormat()
{
    // Either "note" or "notes" is recognised on reading, but HeaderText writes the first. The
    // column is not required, so a header with the other four is still complete.
    static const CsvFormat format{"chrome",
                                  "Chrome, Edge and Brave",
                                  "Passwords > Export passwords",
                                  {{Field::Name, {"name"}, true},
                                   {Field::Url, {"url"}, true},
                                   {Field::LoginId, {"username"}, true},
                                   {Field::Password, {"password"}, true},
                                   {Field::Notes, {"note", "notes"}}},
                                  StampStyle::None,
                                  nullptr,
                                  Write};
    return format;
}
