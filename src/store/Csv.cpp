/*
 * Moves CSV between file bytes, text and records. Bytes are first brought to UTF-8, then a reader
 * walks that text one record at a time. The reader holds only a view, so the text must outlive it.
 * Encoding trouble is reported with the text, quoting trouble with the single record, which is
 * still delivered.
 */
#include "Csv.h"

#include <algorithm>
#include <string>

namespace {

template <typename Fields>
wxString JoinCsv(const Fields& fields)
{
    wxString line;
    bool first = true;
    for (const auto& field : fields) {
        if (!first) {
            line += ',';
        }
        first = false;
        // Only a field with a comma, a quote or a line break is quoted: a"b becomes "a""b", while
        // plain text goes out unchanged.
        if (field.find_first_of(",\"\r\n") == wxString::npos) {
            line += field;
        } else {
            wxString quoted = field;
            quoted.Replace("\"", "\"\"");
            line += '"' + quoted + '"';
        }
    }
    return line;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The caller passes no surrogates and nothing above 0x10FFFF. U+20AC takes the three-byte branch
// and becomes E2 82 AC.
void AppendUtf8(char32_t c, PlainBytes& out)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The UTF-16 after its byte order mark, as UTF-8; false on an odd length or a
// lone surrogate.
bool Utf16ToUtf8(std::string_view bytes, bool bigEndian, PlainBytes& out)
{
    if (bytes.size() % 2 != 0) {
        return false;
    }
    out.reserve(bytes.size() / 2 * 3 / 2);
    const auto unit = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t c = unit(i);
        // A low surrogate here has no high one before it, since a valid pair is consumed whole
        // below.
        if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        if (c >= 0xD800 && c <= 0xDBFF) {
            // Both bytes of the second unit, at i + 2 and i + 3, must exist before it is read.
            if (i + 3 >= bytes.size()) {
                return false;
            }
            const char32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        AppendUtf8(c, out);
    }
    return true;
}

// The offset of the first byte that breaks UTF-8, or npos.
std::size_t FirstInvalidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t least = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
            least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            least = 0x10000;
        } else {
            // A continuation byte without a lead byte, or a lead byte of F8 and above, ends up
            // here.
            return i;
        }
        if (i + length > text.size()) {
            return i;
        }
        // The shift leaves just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for
        // three, 0x07 for four.
        char32_t value = c & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return i;
            }
            value = value << 6 | (next & 0x3F);
        }
        // The lower bound refuses overlong forms: C0 80 decodes to 0, which is below 0x80.
        if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            return i;
        }
        i += length;
    }
    return std::string_view::npos;
}

}  // namespace

CsvText CsvTextFromBytes(PlainBytes bytes)
{
    CsvText result;
    // This view is of no use once the mark is erased from bytes below; the later checks go back to
    // bytes itself.
    const std::string_view view = bytes;
    const bool littleEndian = view.substr(0, 2) == "\xFF\xFE";
    if (littleEndian || view.substr(0, 2) == "\xFE\xFF") {
        if (!Utf16ToUtf8(view.substr(2), !littleEndian, result.Text)) {
            result.Text.clear();
            result.Problem = "the file starts as UTF-16 but is not valid UTF-16";
        }
        return result;
    }
    if (view.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        bytes.erase(0, kByteOrderMark.size());
    }
    // ASCII text in UTF-16 without a mark would pass the UTF-8 check, its NUL bytes being valid
    // there, so the header row is searched for them first. Without a line end the whole text
    // counts as the header.
    const std::size_t firstLine = bytes.find_first_of("\r\n");
    if (std::string_view(bytes).substr(0, firstLine).find('\0') != std::string_view::npos) {
        result.Problem =
            "the header row holds NUL bytes: the file seems to be UTF-16 without a byte order "
            "mark; save it as UTF-8, or UTF-16 with a byte order mark";
        return result;
    }
    const std::size_t bad = FirstInvalidUtf8(bytes);
    if (bad != std::string_view::npos) {
        result.Problem = "the file is not in UTF-8 (byte " + std::to_string(bad + 1) +
                         " is not UTF-8); save it as UTF-8, or UTF-16 with a byte order mark";
        return result;
    }
    result.Text = std::move(bytes);
    return result;
}

wxString CsvLine(std::initializer_list<wxString> fields)
{
    return JoinCsv(fields);
}

wxString CsvLine(const std::vector<wxString>& fields)
{
    return JoinCsv(fields);
}

CsvReader::CsvReader(std::string_view text) : Text(text)
{
    // Positions reported later count from after the dropped mark.
    if (Text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        Text.remove_prefix(kByteOrderMark.size());
    }
}

bool CsvReader::Next(CsvRecord& record)
{
    // A line end is CRLF, LF or a lone CR; returns its length at i, or 0.
    const auto lineEnd = [this](std::size_t i) -> std::size_t {
        if (Text[i] == '\n') {
            return 1;
        }
        if (Text[i] == '\r') {
            return i + 1 < Text.size() && Text[i + 1] == '\n' ? 2 : 1;
        }
        return 0;
    };
    while (Position < Text.size()) {
        // Counts records and blank lines; a line break inside a quoted field does not raise it.
        ++Row;
        if (const std::size_t blank = lineEnd(Position)) {
            Position += blank;
            continue;
        }
        record.Row = Row;
        // A record starts with one empty field and each comma adds another, so "a,,b" has three
        // fields and "a," has two.
        record.Fields.assign(1, std::string());
        record.Problem.clear();
        enum { FieldStart, Unquoted, Quoted, AfterQuote } state = FieldStart;
        while (Position < Text.size()) {
            const char c = Text[Position];
            // Tested first, because commas and line ends inside quotes are content.
            if (state == Quoted) {
                if (c == '"') {
                    // This quote either closes the field or is the first half of a doubled one;
                    // the next character decides.
                    state = AfterQuote;
                } else {
                    record.Fields.back() += c;
                }
                ++Position;
                continue;
            }
            if (c == ',') {
                record.Fields.emplace_back();
                state = FieldStart;
                ++Position;
                continue;
            }
            if (const std::size_t end = lineEnd(Position)) {
                Position += end;
                return true;
            }
            if (state == AfterQuote && c == '"') {
                record.Fields.back() += '"';  // a doubled quote inside quotes
                state = Quoted;
            } else if (state == FieldStart && c == '"') {
                state = Quoted;
            } else {
                // Only the first problem is kept. The text stays in the field and reading goes on
                // unquoted, so "ab"c yields abc with a problem and the following record is not
                // affected.
                if (record.Problem.empty() && (c == '"' || state == AfterQuote)) {
                    record.Problem = state == AfterQuote
                                         ? "a quoted field is followed by other text"
                                         : "a quote appears inside a field that is not quoted";
                }
                record.Fields.back() += c;
                state = Unquoted;
            }
            ++Position;
        }
        if (state == Quoted) {
            // Rows start at 1, so a nonzero value is enough to tell that a quote was left open.
            // The unfinished record is not delivered.
            OpenQuoteRow = record.Row;
            return false;
        }
        // A last record without a line end still counts.
        return true;
    }
    return false;
}

std::size_t CsvReader::LinesLeft() const
{
    // EndAt may have shortened Text to before Position, where substr would throw.
    const std::string_view left = Text.substr(std::min(Position, Text.size()));
    return static_cast<std::size_t>(std::count(left.begin(), left.end(), '\n')) + 1;
}
