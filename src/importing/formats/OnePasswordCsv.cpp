// 1Password 8: File > Export as CSV; no stamp.
#include "CsvFormat.h"

// Maps the columns of a 1Password export onto the program's fields in one table, built on the
// first call. The address may stand under Url or Website; OTPAuth and Tags become labelled extras,
// while Favorite and Archived are Unused.
const CsvFormat& OnePasswordFormat()
{
    static const CsvFormat format{"1password",
                                  "1Password 8",
                                  "File > Export > CSV",
                                  {{Field::Name, {"Title"}, true},
                                   {Field::Url, {"Url", "Website"}, true},
                                   {Field::LoginId, {"Username"}, true},
                                   {Field::Password, {"Password"}, true},
                                   {Field::Extra, {"OTPAuth"}, false, "TOTP"},
                                   {Field::Unused, {"Favorite"}},
                                   {Field::Unused, {"Archived"}, true},
                                   {Field::Extra, {"Tags"}, false, "Tags"},
                                   {Field::Notes, {"Notes"}}}};
    return format;
}
