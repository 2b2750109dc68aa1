#pragma once

#include "SecretBytes.h"

#include <wx/string.h>

#include <optional>
#include <string>

// Windows-1252 with its five undefined bytes mapped to the C1 controls of the
// same code, so all 256 bytes map to one character each and back.
namespace Cp1252 {

wxString Decode(const std::string& bytes);
wxString Decode(const char* bytes, std::size_t size);
// Decodes into text, replacing what it held; no temporary string.
void DecodeInto(const char* bytes, std::size_t size, wxString& text);

// Appends the encoding of text to out. Returns the first character that has no
// byte, leaving out unchanged, or nothing when the whole text was appended.
std::optional<wxUniChar> Encode(const wxString& text, std::string& out);
std::optional<wxUniChar> Encode(const wxString& text, PlainBytes& out);

// The first character of text that has no byte, if any.
std::optional<wxUniChar> FirstUnencodable(const wxString& text);

}  // namespace Cp1252
