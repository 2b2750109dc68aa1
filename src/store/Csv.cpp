#include "Csv.h"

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

}  // namespace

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
        ++Row;
        if (const std::size_t blank = lineEnd(Position)) {
            Position += blank;
            continue;
        }
        record.Row = Row;
        record.Fields.assign(1, std::string());
        record.Problem.clear();
        enum { FieldStart, Unquoted, Quoted, AfterQuote } state = FieldStart;
        while (Position < Text.size()) {
            const char c = Text[Position];
            if (state == Quoted) {
                if (c == '"') {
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
            OpenQuoteRow = record.Row;
            return false;
        }
        return true;
    }
    return false;
}
