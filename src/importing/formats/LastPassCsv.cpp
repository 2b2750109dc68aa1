// LastPass: secure notes share the file under the address http://sn.
#include "CsvFormat.h"

namespace {

// Maps LastPass's CSV columns onto the program's fields and marks the rows that hold no login.
// Finish needs Url filled from the row before it runs. The column named extra gives the notes,
// while grouping becomes an extra labelled Folder.
void Finish(FormatRow& row)
{
    // Equality, not a prefix test: a longer address that merely begins this way stays a login.
    row.NotALogin = row.Url == "http://sn";
}

}  // namespace

const CsvFormat& LastPassFormat()
{
    static const CsvFormat format{"lastpass",
                                  "LastPass",
                                  "Advanced Options > Export > LastPass CSV File",
                                  {{Field::Url, {"url"}, true},
                                   {Field::LoginId, {"username"}, true},
                                   {Field::Password, {"password"}, true},
                                   {Field::Extra, {"totp"}, false, "TOTP"},
                                   {Field::Notes, {"extra"}, true},
                                   {Field::Name, {"name"}, true},
                                   {Field::Extra, {"grouping"}, true, "Folder"},
                                   {Field::Unused, {"fav"}}},
                                  StampStyle::None,
                                  Finish};
    return format;
}
