#pragma once

#include "SecretBytes.h"

#include <wx/string.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// One line of CSV with RFC 4180 quoting, without its line end.
wxString CsvLine(std::initializer_list<wxString> fields);
wxString CsvLine(const std::vector<wxString>& fields);

// A CSV file's bytes as UTF-8 text: UTF-8 with or without a byte order mark
// is kept (the mark dropped), UTF-16 LE or BE with its mark is converted.
// Anything else leaves Text empty and says in Problem what is wrong with the
// encoding.
struct CsvText {
    PlainBytes Text;  // an export holds every password in the clear
    std::string Problem;
};
CsvText CsvTextFromBytes(PlainBytes bytes);

// One record of a CSV text, its fields still bytes as the file holds them.
struct CsvRecord {
    std::size_t Row = 0;  // 1 for the first record (the header), counting blank lines
    std::vector<std::string> Fields;
    std::string Problem;  // set when the record breaks the quoting rules
};

// Reads RFC 4180 CSV: fields separated by commas, records by CRLF or LF (a
// lone CR too), fields in double quotes may hold commas, line breaks and
// doubled quotes. A leading UTF-8 byte order mark is dropped. Blank lines are
// counted but yield no record.
class CsvReader {
public:
    explicit CsvReader(std::string_view text);

    // The next record; false at the end of the text or when the text ends
    // inside a quoted field (then Unterminated() is true).
    bool Next(CsvRecord& record);
    bool Unterminated() const { return OpenQuoteRow != 0; }
    std::size_t UnterminatedRow() const { return OpenQuoteRow; }
    // At least as many as the records left: a quoted field may hold line breaks.
    std::size_t LinesLeft() const;
    // Where the next record starts, and how much text is left from there.
    std::size_t Offset() const { return Position; }
    std::size_t BytesLeft() const { return Text.size() - std::min(Position, Text.size()); }
    // Reads no further than offset, where a record starts: what follows is
    // another reader's.
    void EndAt(std::size_t offset) { Text = Text.substr(0, offset); }

private:
    std::string_view Text;
    std::size_t Position = 0;
    std::size_t Row = 0;
    std::size_t OpenQuoteRow = 0;
};
