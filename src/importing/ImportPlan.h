#pragma once

#include "Csv.h"
#include "Records.h"
#include "formats/CsvFormat.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// A CSV row made into a site, or why it cannot be one.
struct ImportRow {
    std::size_t Row = 0;
    SiteRecord Site;
    bool HasStamp = true;  // false when the stamp is the import's time
    std::string Problem;   // names the column, never its content
    std::vector<std::string> Warnings;
    bool NotALogin = false;
};

// wxString is copied, not moved: exchanging two sites costs no copy.
inline void SwapSites(SiteRecord& a, SiteRecord& b)
{
    for (auto field : {&SiteRecord::WebSite, &SiteRecord::SiteUrl, &SiteRecord::UserId,
                       &SiteRecord::UserPassword, &SiteRecord::TimeStamp,
                       &SiteRecord::AdditionalData, &SiteRecord::Version}) {
        (a.*field).swap(b.*field);
    }
    std::swap(a.AccessCount, b.AccessCount);
    a.Id.swap(b.Id);
    std::swap(a.Stamps, b.Stamps);
    a.Earlier.swap(b.Earlier);
}

// Without copying the site.
inline void swap(ImportRow& a, ImportRow& b)
{
    std::swap(a.Row, b.Row);
    SwapSites(a.Site, b.Site);
    std::swap(a.HasStamp, b.HasStamp);
    a.Problem.swap(b.Problem);
    a.Warnings.swap(b.Warnings);
    std::swap(a.NotALogin, b.NotALogin);
}

// The notes, then a "label: value" line for each of the row's extras.
wxString NotesWithExtras(const FormatRow& read);

// Completes what a layout read: the host as the name when there is no title,
// the fields the data file has no column for appended to the notes, "EmptyData"
// for no notes, the import time as the stamp when the row has none, and the
// checks that decide whether the data file can hold the row.
ImportRow MakeImportRow(std::size_t row, FormatRow read, const wxString& importStamp);

// A row measured against its header. Some programs' older exports leave out
// trailing empty columns: a shorter row is read with those fields empty, as
// long as it reaches every required column the header has. A longer row, or a
// shorter one that stops before a required column, is refused.
struct RowFit {
    std::string Problem;  // why the row is refused; names no content
    bool Padded = false;  // fields were added, empty
};
RowFit FitRowToHeader(const ColumnMap& map, std::vector<std::string>& fields);

// A record's fields, from UTF-8.
std::vector<wxString> Decoded(const std::vector<std::string>& fields);

// The data rows of the CSV from the reader's place on, each made a site or
// given the reason it is not; shortRows counts those read with missing
// trailing fields as empty. A text of twoThreadsFrom bytes or more is read on
// two threads, the second from the first record past the middle. The reader
// is left at the end, as one thread would leave it.
std::vector<ImportRow> ReadRows(CsvReader& reader, const ColumnMap& map,
                                const wxString& importStamp, std::size_t& shortRows,
                                std::size_t twoThreadsFrom = std::size_t{1} << 20);

struct ImportOptions {
    // Rows without a stamp replace a different site already kept.
    bool PreferImport = false;
};

// What an import does to the kept sites.
struct ImportPlan {
    std::vector<SiteRecord> Added;
    std::vector<SiteRecord> Updated;  // under the kept name, with the kept access count
    std::vector<std::size_t> Unchanged;
    struct Superseded {
        std::size_t Row;
        std::size_t ByRow;  // the row of the same account that was taken instead
    };
    std::vector<Superseded> SupersededRows;
    struct RowNote {
        std::size_t Row;
        std::string Reason;
    };
    std::vector<RowNote> SkippedRows;
    std::vector<RowNote> RenamedRows;   // another account at a site of the same name
    std::vector<RowNote> ConflictRows;  // no stamp, and the kept site differs: left alone
    std::vector<RowNote> WarnedRows;    // taken, but not quite as they were
    std::size_t NotLogins = 0;
    std::vector<wxString> NewLoginIds;  // in the order the rows bring them
    // Sites taken whose new login id the full list of login ids could not take.
    std::size_t LoginIdsLeftOff = 0;

    bool ChangesSomething() const { return !Added.empty() || !Updated.empty(); }
    // Every row came in as it was.
    bool Clean() const
    {
        return SkippedRows.empty() && RenamedRows.empty() && ConflictRows.empty() &&
               WarnedRows.empty();
    }
};

// Applies the merge rule. A row belongs to the kept site (or earlier row) of
// its name ignoring case when the login ids are equal; when they differ, the
// row is another account and becomes a site of its own named "name (login id)",
// then "name (login id) 2" and so on. A name not kept is added; a kept one is
// replaced only by a strictly later stamp and a different content; of two rows
// of one account the later stamp wins (the first on a tie). A row without a
// stamp never replaces a different kept site unless options say so: it is a
// conflict. A row whose login id would go beyond the file's limit of login ids
// is still taken: the list only offers ids for reuse, so its id is left off.
// The sites taken are moved out of rows, not copied.
ImportPlan PlanImport(const std::vector<SiteRecord>& kept, const std::vector<wxString>& loginIds,
                      std::vector<ImportRow> rows, const ImportOptions& options = {});
