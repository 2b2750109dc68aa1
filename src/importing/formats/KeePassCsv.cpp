// KeePass 2: its built-in "KeePass CSV (1.x)" export; no stamp.
#include "CsvFormat.h"

// Maps the five columns of this KeePass export onto the program's fields in one table, built on
// the first call. Account gives the entry's name and Web Site its address.
const CsvFormat& KeePassFormat()
{
    static const CsvFormat format{"keepass",
                                  "KeePass 2",
                                  "File > Export > KeePass CSV (1.x)",
                                  {{Field::Name, {"Account"}, true},
                                   {Field::LoginId, {"Login Name"}, true},
                                   {Field::Password, {"Password"}, true},
                                   {Field::Url, {"Web Site"}, true},
                                   {Field::Notes, {"Comments"}}}};
    return format;
}
