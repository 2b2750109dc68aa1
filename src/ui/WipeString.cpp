#include "WipeString.h"

#include <sodium.h>

#if !wxUSE_UNICODE_WCHAR
#error "WipeString reaches the wide-character buffer of wxString"
#endif

void WipeString(wxString& text)
{
    if (!text.empty()) {
        // wc_str() is the string's own buffer in a wide-character build.
        sodium_memzero(const_cast<wchar_t*>(text.wc_str()), text.length() * sizeof(wchar_t));
    }
    text.clear();
}
