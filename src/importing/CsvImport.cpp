#include "CsvImport.h"

#include "Csv.h"

#include <optional>

CsvImport ReadCsvImport(PlainBytes bytes, const wxString& importStamp)
{
    CsvImport read;
    CsvText text = CsvTextFromBytes(std::move(bytes));
    if (!text.Problem.empty()) {
        read.Refused = CsvImport::Refusal::NotText;
        read.Problem = text.Problem;
        return read;
    }
    CsvReader reader(text.Text);
    CsvRecord record;
    if (!reader.Next(record)) {
        read.Refused = CsvImport::Refusal::NoHeader;
        return read;
    }
    const std::vector<wxString> header = Decoded(record.Fields);
    const std::optional<ColumnMap> map = DetectCsvFormat(header);
    if (!map) {
        read.Refused = CsvImport::Refusal::UnknownHeader;
        const ColumnMap closest = ClosestCsvFormat(header);
        if (closest.Shared != 0) {
            read.Closest = closest.Format;
            read.Missing = closest.Missing;
        }
        return read;
    }
    read.Format = map->Format;
    read.Rows = ReadRows(reader, *map, importStamp, read.ShortRows);
    if (reader.Unterminated()) {
        read.Refused = CsvImport::Refusal::Unterminated;
        read.UnterminatedRow = reader.UnterminatedRow();
        read.Rows.clear();
    }
    // Wiped here rather than when the caller lets the rows go: they hold
    // what is needed now.
    PlainBytes().swap(text.Text);
    return read;
}
