// Apple Passwords and Safari: File > Export Passwords; no stamp.
#include "CsvFormat.h"

// The format is a static built on the first call, so the pointers to it that CsvFormats keeps stay
// valid.
const CsvFormat& ApplePasswordsFormat()
{
    // Without a Write function the layout is left out when CsvFormatNames lists exported ones.
    // Notes may be missing.
    static const CsvFormat format{"apple",
                                  "Apple Passwords and Safari",
                                  "File > Export Passwords",
                                  {{Field::Name, {"Title"}, true},
                                   {Field::Url, {"URL"}, true},
                                   {Field::LoginId, {"Username"}, true},
                                   {Field::Password, {"Password"}, true},
                                   {Field::Notes, {"Notes"}},
                                   {Field::Extra, {"OTPAuth"}, true, "TOTP"}}};
    return format;
}
