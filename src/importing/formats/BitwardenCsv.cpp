// Bitwarden: every kind of item in one file; only logins are sites. The
// organisation export has collections instead of folder and favorite; older
// exports have no reprompt.
#include "CsvFormat.h"
#include "OneTimeCode.h"

#include <wx/arrstr.h>

#include <algorithm>

namespace {

// Several addresses are joined by commas; each holds "://".
bool SeveralUris(const wxArrayString& uris)
{
    return uris.size() > 1 && std::all_of(uris.begin(), uris.end(), [](const wxString& uri) {
               return uri.Find("://") != wxNOT_FOUND;
           });
}

// One address that would read back as several is written with its commas
// escaped, as a browser reads them.
wxString WrittenUri(const wxString& url)
{
    if (!SeveralUris(wxSplit(url, ',', '\0'))) {
        return url;
    }
    wxString written = url;
    written.Replace(",", "%2C");
    return written;
}

void Finish(FormatRow& row)
{
    row.NotALogin = row.Kind && row.Kind->Lower() != "login";
    // The first of several addresses is the site's.
    wxArrayString uris = wxSplit(row.Url, ',', '\0');
    if (SeveralUris(uris)) {
        row.Url = uris[0];
        for (std::size_t i = 1; i < uris.size(); ++i) {
            row.Extras.emplace_back("URL", uris[i]);
        }
    }
}

std::vector<wxString> Write(const SiteRecord& s)
{
    const wxString notes = FormatText::NotesFromData(s.AdditionalData);
    return {wxString(),
            wxString(),
            "login",
            s.WebSite,
            WithoutOneTimeCodeLine(notes),
            wxString(),
            "0",
            WrittenUri(s.SiteUrl),
            s.UserId,
            s.UserPassword,
            OneTimeCodeValue(notes).value_or(wxString())};
}

}  // namespace

const CsvFormat& BitwardenFormat()
{
    static const CsvFormat format{"bitwarden",
                                  "Bitwarden",
                                  "Tools > Export vault > .csv (personal or organisation)",
                                  {{Field::Extra, {"collections"}, false, "Collections", false},
                                   {Field::Extra, {"folder"}, false, "Folder"},
                                   {Field::Unused, {"favorite"}},
                                   {Field::Kind, {"type"}, true},
                                   {Field::Name, {"name"}, true},
                                   {Field::Notes, {"notes"}},
                                   {Field::Extra, {"fields"}},  // "name: value" lines already
                                   {Field::Unused, {"reprompt"}},
                                   {Field::Url, {"login_uri"}, true},
                                   {Field::LoginId, {"login_username"}, true},
                                   {Field::Password, {"login_password"}, true},
                                   {Field::Extra, {"login_totp"}, false, "TOTP"}},
                                  StampStyle::None,
                                  Finish,
                                  Write};
    return format;
}
