/*
 * Converts between wxString and Windows-1252 bytes through one table used in both directions.
 * Decoding cannot fail, while encoding stops at the first character without a byte and returns it,
 * so an empty result means success.
 */
#include "Cp1252.h"

#include <array>
#include <cstdint>

namespace {

// Bytes 0x80 to 0x9F; the undefined ones keep their own code.
constexpr std::array<wchar_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::optional<unsigned char> ByteOf(wxUniChar c)
{
    const auto code = c.GetValue();
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
        return static_cast<unsigned char>(code);
    }
    // A reverse search of the table: U+20AC sits at index 0 and gives 0x80, U+0178 at index 31
    // gives 0x9F. U+0080 is found nowhere, because its slot holds U+20AC.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (static_cast<wxUniChar::value_type>(kHighControls[i]) == code) {
            return static_cast<unsigned char>(0x80 + i);
        }
    }
    return std::nullopt;
}

}  // namespace

namespace Cp1252 {

wxString Decode(const std::string& bytes)
{
    return Decode(bytes.data(), bytes.size());
}

wxString Decode(const char* bytes, std::size_t size)
{
    wxString text;
    DecodeInto(bytes, size, text);
    return text;
}

void DecodeInto(const char* bytes, std::size_t size, wxString& text)
{
    // Written in place: files are large enough for a second copy to show.
    wxStringBufferLength buffer(text, size);
    wchar_t* out = buffer;
    for (std::size_t i = 0; i < size; ++i) {
        // char may be signed; without the cast a byte such as 0x80 would be negative and miss the
        // table range.
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : static_cast<wchar_t>(b);
    }
    // The buffer class requires the final length to be set before it is destroyed.
    buffer.SetLength(size);
}

namespace {

template <class Bytes>
std::optional<wxUniChar> EncodeInto(const wxString& text, Bytes& out)
{
    // Remembers where the old content ends, so that a failure can cut out back to it.
    const auto start = out.size();
    const std::size_t length = text.length();
    const wchar_t* in = text.wx_str();
    out.resize(start + length);
    char* bytes = out.data() + start;
    for (std::size_t i = 0; i < length; ++i) {
        const auto code = static_cast<std::uint32_t>(in[i]);
        // Codes equal to their byte are settled here; the rest go through the table search.
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            bytes[i] = static_cast<char>(code);
            continue;
        }
        const auto byte = ByteOf(wxUniChar(in[i]));
        if (!byte) {
            out.resize(start);
            return wxUniChar(in[i]);
        }
        bytes[i] = static_cast<char>(*byte);
    }
    return std::nullopt;
}

}  // namespace

std::optional<wxUniChar> Encode(const wxString& text, std::string& out)
{
    return EncodeInto(text, out);
}

std::optional<wxUniChar> Encode(const wxString& text, PlainBytes& out)
{
    return EncodeInto(text, out);
}

std::optional<wxUniChar> FirstUnencodable(const wxString& text)
{
    for (const wxUniChar c : text) {
        if (!ByteOf(c)) {
            return c;
        }
    }
    return std::nullopt;
}

}  // namespace Cp1252
