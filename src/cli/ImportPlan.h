#pragma once

#include "Records.h"
#include "formats/CsvFormat.h"

#include <cstddef>
#include <string>
#include <vector>

// A CSV row made into a site, or why it cannot be one.
struct ImportRow {
    std::size_t Row = 0;
    SiteRecord Site;
    std::string Problem;  // names the column, never its content
    bool NotALogin = false;
};

// Completes what a format read: the host as the name when there is no title,
// "EmptyData" for no notes, the import time as the stamp when the row has none,
// and the checks that decide whether the data file can hold the row.
ImportRow MakeImportRow(std::size_t row, FormatRow read, const wxString& importStamp);

// What an import does to the kept sites.
struct ImportPlan {
    std::vector<SiteRecord> Added;
    std::vector<SiteRecord> Updated;  // under the kept name, with the kept access count
    std::vector<std::size_t> Unchanged;
    struct Superseded {
        std::size_t Row;
        std::size_t ByRow;  // the row of the same name that was taken instead
    };
    std::vector<Superseded> SupersededRows;
    struct Skipped {
        std::size_t Row;
        std::string Reason;
    };
    std::vector<Skipped> SkippedRows;
    std::size_t NotLogins = 0;
    std::vector<wxString> NewLoginIds;  // in the order the rows bring them

    bool ChangesSomething() const { return !Added.empty() || !Updated.empty(); }
};

// Applies the merge rule: a name (ignoring case) not kept is added; a kept one
// is replaced only by a strictly later stamp and a different content; of two
// rows of one name the later stamp wins (the first on a tie). A row that would
// need a login id beyond the limit of the file is skipped.
ImportPlan PlanImport(const std::vector<SiteRecord>& kept, const std::vector<wxString>& loginIds,
                      const std::vector<ImportRow>& rows);
