// NordPass: cards, notes and identities share the file with the logins.
#include "CsvFormat.h"

namespace {

// Maps NordPass's CSV columns onto the program's fields and tells logins from the other items.
// Finish needs Kind, Url, LoginId and Password filled from the row first; it decides by the type
// where there is one, else by what the row holds. The card and identity columns are listed as
// Unused.
void Finish(FormatRow& row)
{
    // Both tests are needed: Kind may be unset, or set but empty, and either way the fallback
    // below decides.
    if (row.Kind && !row.Kind->empty()) {
        // Lower() makes the comparison blind to case: "Password" stays a login, while "note" sets
        // NotALogin even if the row has an address.
        row.NotALogin = row.Kind->Lower() != "password";
    } else {
        // Older exports have no type: an item without address, login or password is no login.
        row.NotALogin = row.Url.empty() && row.LoginId.empty() && row.Password.empty();
    }
}

}  // namespace

const CsvFormat& NordPassFormat()
{
    // additional_urls becomes an extra labelled URL, beside the main address in Url.
    static const CsvFormat format{"nordpass",
                                  "NordPass",
                                  "Settings > Export Items",
                                  {{Field::Name, {"name"}, true},
                                   {Field::Url, {"url"}, true},
                                   {Field::Extra, {"additional_urls"}, false, "URL"},
                                   {Field::LoginId, {"username"}, true},
                                   {Field::Password, {"password"}, true},
                                   {Field::Notes, {"note"}},
                                   {Field::Unused, {"cardholdername"}, true},
                                   {Field::Unused, {"cardnumber"}, true},
                                   {Field::Unused, {"cvc"}},
                                   {Field::Unused, {"expirydate"}},
                                   {Field::Unused, {"zipcode"}},
                                   {Field::Extra, {"folder"}, false, "Folder"},
                                   {Field::Unused, {"full_name"}},
                                   {Field::Unused, {"phone_number"}},
                                   {Field::Unused, {"email"}},
                                   {Field::Unused, {"address1"}},
                                   {Field::Unused, {"address2"}},
                                   {Field::Unused, {"city"}},
                                   {Field::Unused, {"country"}},
                                   {Field::Unused, {"state"}},
                                   {Field::Kind, {"type"}}},
                                  StampStyle::None,
                                  Finish};
    return format;
}
