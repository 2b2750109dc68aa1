// Firefox: no title and no notes; times in milliseconds since the epoch.
// Read only: Firefox takes this layout, but nobody asked to write it yet.
#include "CsvFormat.h"

namespace {

enum Column {
    Url,
    Username,
    Password,
    HttpRealm,
    FormActionOrigin,
    Guid,
    TimeCreated,
    TimeLastUsed,
    TimePasswordChanged
};

FormatRow Read(const std::vector<wxString>& f)
{
    FormatRow row = MakeFormatRow(wxString(), f[Url], f[Username], f[Password], wxString());
    if (!f[TimePasswordChanged].empty()) {
        row.TimeStamp = FormatText::StampFromMilliseconds(f[TimePasswordChanged]);
        if (!row.TimeStamp) {
            row.Problem = "the time stamp is not valid";
        }
    }
    return row;
}

}  // namespace

const CsvFormat& FirefoxFormat()
{
    static const CsvFormat format{"firefox",
                                  "Firefox",
                                  {"url", "username", "password", "httpRealm", "formActionOrigin",
                                   "guid", "timeCreated", "timeLastUsed", "timePasswordChanged"},
                                  Read,
                                  nullptr};
    return format;
}
