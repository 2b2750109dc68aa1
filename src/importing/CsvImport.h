#pragma once

#include "ImportPlan.h"
#include "SecretBytes.h"
#include "formats/CsvFormat.h"

#include <cstddef>
#include <string>
#include <vector>

// A CSV file read for an import as the command line reads one with the
// layout recognised by its header: the rows, or why the file was refused.
struct CsvImport {
    enum class Refusal { None, NotText, NoHeader, UnknownHeader, Unterminated };
    Refusal Refused = Refusal::None;
    std::string Problem;  // NotText: why the bytes are not a CSV text; names no content
    // UnknownHeader: the layout sharing most of the header's cells (null when
    // none shares any) and the required columns the header lacks.
    const CsvFormat* Closest = nullptr;
    std::vector<wxString> Missing;
    std::size_t UnterminatedRow = 0;  // Unterminated: the row the open quote is in

    const CsvFormat* Format = nullptr;  // the layout recognised
    std::vector<ImportRow> Rows;
    std::size_t ShortRows = 0;  // read with their missing last fields as empty

    bool Ok() const { return Refused == Refusal::None; }
};

// Reads the file's bytes, which are wiped once read, whatever the outcome.
CsvImport ReadCsvImport(PlainBytes bytes, const wxString& importStamp);
