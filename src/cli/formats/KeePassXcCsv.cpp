// KeePassXC: times in UTC, ISO 8601.
#include "CsvFormat.h"

namespace {

// The order is that of the header in KeePassXcFormat, and Write must return its values in the same
// order.
enum Column { Group, Title, Username, Password, Url, Notes, Totp, Icon, LastModified, Created };

FormatRow Read(const std::vector<wxString>& f)
{
    FormatRow row = MakeFormatRow(f[Title], f[Url], f[Username], f[Password], f[Notes]);
    if (!f[LastModified].empty()) {
        // A fraction of a second is dropped and the UTC time becomes local. An empty field never
        // gets here and leaves the site without a stamp.
        row.TimeStamp = FormatText::StampFromUtcIso(f[LastModified]);
        if (!row.TimeStamp) {
            row.Problem = "the time stamp is not valid";
        }
    }
    return row;
}

std::vector<wxString> Write(const SiteRecord& s)
{
    // In a zone two hours ahead of UTC, "2024-05-01T12:00:00" becomes "2024-05-01T10:00:00Z". A
    // stamp with no moment leaves both time columns empty, which Read accepts.
    const wxString stamp = FormatText::UtcIsoFromStamp(s.TimeStamp);
    return {"Root",         s.WebSite, s.UserId,
            s.UserPassword, s.SiteUrl, FormatText::NotesFromData(s.AdditionalData),
            wxString(),     "0",       stamp,
            stamp};
}

}  // namespace

const CsvFormat& KeePassXcFormat()
{
    static const CsvFormat format{"keepassxc",
                                  "KeePassXC",
                                  {"Group", "Title", "Username", "Password", "URL", "Notes", "TOTP",
                                   "Icon", "Last Modified", "Created"},
                                  Read,
                                  Write};
    return format;
}
