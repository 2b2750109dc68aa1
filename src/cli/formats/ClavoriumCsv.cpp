// Our own export: every column of a site, the stamp as stored.
#include "CsvFormat.h"

namespace {

// These positions must stay in step with the column list in ClavoriumFormat and with the order
// Write returns. Read indexes f with them unchecked, so a row needs all seven fields.
enum Column { Website, Url, LoginId, Password, AdditionalData, TimeStamp, AccessCount };

FormatRow Read(const std::vector<wxString>& f)
{
    FormatRow row = MakeFormatRow(f[Website], f[Url], f[LoginId], f[Password], f[AdditionalData]);
    // An empty stamp leaves TimeStamp unset, whereas an empty count below becomes 0.
    if (!f[TimeStamp].empty()) {
        if (FormatText::IsSiteStamp(f[TimeStamp])) {
            row.TimeStamp = f[TimeStamp];
        } else {
            row.Problem = "the time stamp is not valid";
        }
    }
    long count = 0;
    // Both "-1" and "12x" end in the last branch, whose message replaces one already set for the
    // stamp.
    if (f[AccessCount].empty()) {
        row.AccessCount = 0;
    } else if (f[AccessCount].ToLong(&count) && count >= 0) {
        row.AccessCount = count;
    } else {
        row.Problem = "the access count is not a number";
    }
    return row;
}

std::vector<wxString> Write(const SiteRecord& s)
{
    // A site whose data is the "EmptyData" marker gets an empty field here.
    return {s.WebSite,
            s.SiteUrl,
            s.UserId,
            s.UserPassword,
            FormatText::NotesFromData(s.AdditionalData),
            s.TimeStamp,
            wxString::Format("%ld", s.AccessCount)};
}

}  // namespace

const CsvFormat& ClavoriumFormat()
{
    static const CsvFormat format{
        "clavorium",
        "Clavorium",
        {"Website", "URL", "Login Id", "Password", "Additional data", "Time stamp", "Access count"},
        Read,
        Write};
    return format;
}
