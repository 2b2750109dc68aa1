// Dashlane: credentials.csv of its CSV export; up to three logins per item.
#include "CsvFormat.h"

// Maps the columns of a Dashlane export onto the program's fields in one table, built on the first
// call and shared by later ones. One login goes to LoginId, so the second and third become extras
// labelled Login 2 and Login 3; otpSecret and otpUrl share the TOTP label.
const CsvFormat& DashlaneFormat()
{
    static const CsvFormat format{"dashlane",
                                  "Dashlane",
                                  "Settings > Export data > CSV, the file credentials.csv",
                                  {{Field::LoginId, {"username"}, true},
                                   {Field::Extra, {"username2"}, true, "Login 2"},
                                   {Field::Extra, {"username3"}, false, "Login 3"},
                                   {Field::Name, {"title"}, true},
                                   {Field::Password, {"password"}, true},
                                   {Field::Notes, {"note"}},
                                   {Field::Url, {"url"}, true},
                                   {Field::Extra, {"category"}, false, "Category"},
                                   {Field::Extra, {"otpSecret", "otpUrl"}, false, "TOTP"}}};
    return format;
}
