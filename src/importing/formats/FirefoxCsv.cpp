// Firefox: no title and no notes; times in milliseconds since the epoch.
// Read only: Firefox takes this layout, but nobody asked to write it yet.
#include "CsvFormat.h"

const CsvFormat& FirefoxFormat()
{
    static const CsvFormat format{"firefox",
                                  "Firefox",
                                  "about:logins, Export Passwords",
                                  {{Field::Url, {"url"}, true},
                                   {Field::LoginId, {"username"}, true},
                                   {Field::Password, {"password"}, true},
                                   {Field::Unused, {"httpRealm"}, true},
                                   {Field::Unused, {"formActionOrigin"}, true},
                                   {Field::Unused, {"guid"}},
                                   {Field::Unused, {"timeCreated"}},
                                   {Field::Unused, {"timeLastUsed"}},
                                   {Field::TimeStamp, {"timePasswordChanged"}}},
                                  StampStyle::Milliseconds};
    return format;
}
