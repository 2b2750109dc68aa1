// Chrome and Edge: no stamp, so a row is as recent as the import.
#include "CsvFormat.h"

namespace {

enum Column { Name, Url, Username, Password, Note };

FormatRow Read(const std::vector<wxString>& f)
{
    return MakeFormatRow(f[Name], f[Url], f[Username], f[Password], f[Note]);
}

// The values carry no names, so their order has to stay that of the columns in ChromeFormat.
std::vector<wxString> Write(const SiteRecord& s)
{
    return {s.WebSite, s.SiteUrl, s.UserId, s.UserPassword,
            FormatText::NotesFromData(s.AdditionalData)};
}

}  // namespace

const CsvFormat& ChromeFormat()
{
    static const CsvFormat format{
        "chrome", "Chrome and Edge", {"name", "url", "username", "password", "note"}, Read, Write};
    return format;
}
