// Bitwarden: every kind of item in one file; only logins are sites.
#include "CsvFormat.h"

namespace {

// The values index the fields of a row, in the order of the header names in BitwardenFormat. A
// column added or moved here must change there and in Write too.
enum Column {
    Folder,
    Favorite,
    Type,
    Name,
    Notes,
    Fields,
    Reprompt,
    LoginUri,
    LoginUsername,
    LoginPassword,
    LoginTotp
};

FormatRow Read(const std::vector<wxString>& f)
{
    FormatRow row =
        MakeFormatRow(f[Name], f[LoginUri], f[LoginUsername], f[LoginPassword], f[Notes]);
    // Marks the row rather than dropping it; its fields are filled in either way.
    row.NotALogin = f[Type] != "login";
    return row;
}

std::vector<wxString> Write(const SiteRecord& s)
{
    // One value for each Column, 11 in all and in that order; folder, favorite, fields and
    // login_totp stay empty.
    return {
        wxString(), wxString(), "login",   s.WebSite, FormatText::NotesFromData(s.AdditionalData),
        wxString(), "0",        s.SiteUrl, s.UserId,  s.UserPassword,
        wxString()};
}

}  // namespace

const CsvFormat& BitwardenFormat()
{
    static const CsvFormat format{
        "bitwarden",
        "Bitwarden",
        {"folder", "favorite", "type", "name", "notes", "fields", "reprompt", "login_uri",
         "login_username", "login_password", "login_totp"},
        Read,
        Write};
    return format;
}
