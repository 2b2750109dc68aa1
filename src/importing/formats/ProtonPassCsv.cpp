// Proton Pass: every kind of item in one file; a login may have only an
// e-mail address; times in seconds since the epoch.
#include "CsvFormat.h"

namespace {

// Maps Proton Pass's CSV columns onto the program's fields, marks items that are no logins and
// settles whether e-mail or user name is the login. Finish relies on Kind, Email and LoginId being
// filled from the row already.
void Finish(FormatRow& row)
{
    // Without a Kind the row counts as a login; a Kind that is set but empty does not.
    row.NotALogin = row.Kind && row.Kind->Lower() != "login";
    if (row.LoginId.empty()) {
        row.LoginId = row.Email;
    } else if (!row.Email.empty() && row.Email != row.LoginId) {
        // Put ahead of the extras that came from columns; an e-mail equal to the login is not
        // repeated.
        row.Extras.insert(row.Extras.begin(), {"E-mail", row.Email});
    }
}

}  // namespace

const CsvFormat& ProtonPassFormat()
{
    static const CsvFormat format{"protonpass",
                                  "Proton Pass",
                                  "Settings > Export > CSV",
                                  {{Field::Kind, {"type"}, true},
                                   {Field::Name, {"name"}, true},
                                   {Field::Url, {"url"}, true},
                                   {Field::Email, {"email"}},
                                   {Field::LoginId, {"username"}, true},
                                   {Field::Password, {"password"}, true},
                                   {Field::Notes, {"note"}},
                                   {Field::Extra, {"totp"}, false, "TOTP"},
                                   {Field::Unused, {"createTime"}},
                                   {Field::TimeStamp, {"modifyTime"}, true},
                                   {Field::Extra, {"vault"}, false, "Vault"}},
                                  StampStyle::Seconds,
                                  Finish};
    return format;
}
