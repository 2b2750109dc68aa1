#include "ImportPlan.h"

#include "Csv.h"

#include "DataFile.h"
#include "SiteMerge.h"

#include <algorithm>
#include <future>
#include <unordered_map>
#include <unordered_set>

namespace {

std::string WhyNotStorable(const wxString& text, const char* column)
{
    switch (CheckStorable(text).Problem) {
        case StorableProblem::None:
            return std::string();
        case StorableProblem::Unencodable:
            return std::string("a character of the ") + column + " cannot be stored";
        case StorableProblem::TooLong:
            return std::string("the ") + column + " is longer than 9999 characters";
        case StorableProblem::Reserved:
            return std::string("the ") + column + " holds the reserved text LAST_RECORD";
    }
    return std::string();
}

}  // namespace

// The notes, then a line for each field the data file has no column for.
wxString NotesWithExtras(const FormatRow& read)
{
    wxString data = read.Notes;
    for (const auto& [label, value] : read.Extras) {
        if (!data.empty()) {
            data += '\n';
        }
        data += label.empty() ? value : label + ": " + value;
    }
    return data;
}

ImportRow MakeImportRow(std::size_t row, FormatRow read, const wxString& importStamp)
{
    ImportRow made;
    made.Row = row;
    made.NotALogin = read.NotALogin;
    made.Problem = std::move(read.Problem);
    made.Warnings = std::move(read.Warnings);
    made.HasStamp = read.TimeStamp.has_value();
    SiteRecord& s = made.Site;
    // Taken, not copied: wxString has no move.
    if (read.Name.empty()) {
        s.WebSite = FormatText::HostName(read.Url);
    } else {
        s.WebSite.swap(read.Name);
    }
    s.SiteUrl.swap(read.Url);
    s.UserId.swap(read.LoginId);
    s.UserPassword.swap(read.Password);
    wxString notes = NotesWithExtras(read);
    if (notes.empty()) {
        s.AdditionalData = Markers::EmptyData;
    } else {
        s.AdditionalData.swap(notes);
    }
    if (read.TimeStamp) {
        s.TimeStamp.swap(*read.TimeStamp);
    } else {
        s.TimeStamp = importStamp;
    }
    s.AccessCount = read.AccessCount.value_or(0);
    if (!made.Problem.empty()) {
        return made;
    }
    if (s.WebSite.empty()) {
        made.Problem = "no site name";
    } else if (s.UserId.empty()) {
        made.Problem = "no login id";
    } else if (s.UserPassword.empty()) {
        made.Problem = "no password";
    }
    const std::pair<const wxString*, const char*> columns[] = {
        {&s.WebSite, "site name"},     {&s.SiteUrl, "address"}, {&s.UserId, "login id"},
        {&s.UserPassword, "password"}, {&read.Notes, "note"},   {&s.AdditionalData, "note"}};
    for (const auto& [text, column] : columns) {
        if (made.Problem.empty()) {
            made.Problem = WhyNotStorable(*text, column);
        }
    }
    if (made.Problem == "the note is longer than 9999 characters" && !read.Extras.empty()) {
        made.Problem = "the note and the fields kept in it are longer than 9999 characters";
    }
    return made;
}

namespace {

// Where a row goes: a site of the file or a new one, under the name it takes.
// That name is not held, for every slot would copy one: it is the rename
// attempt of the row that claimed the slot.
struct Slot {
    const ImportRow* Row;     // the row taken, the later of the account's rows
    const ImportRow* Namer;   // the row that claimed the slot
    int Attempt;              // at which rename of the namer's site name
    const SiteRecord* Local;  // the kept site of that name, if any
};

wxString RenameAttempt(const wxString& name, const wxString& loginId, int attempt)
{
    if (attempt == 0) {
        return name;
    }
    wxString renamed = name + " (" + loginId + ")";
    if (attempt > 1) {
        renamed += wxString::Format(" %d", attempt);
    }
    return renamed;
}

// The data rows of the CSV, each made a site or given the reason it is not,
// after those rows holds. shortRows counts the rows read with missing
// trailing fields as empty.
void ReadRowsInto(CsvReader& reader, const ColumnMap& map, const wxString& importStamp,
                  std::size_t& shortRows, std::vector<ImportRow>& rows)
{
    // A row is copied, not moved, when the vector grows: room for a row a line.
    rows.reserve(rows.size() + reader.LinesLeft());
    CsvRecord record;
    while (reader.Next(record)) {
        ImportRow row;
        row.Row = record.Row;
        const bool hasNul =
            std::any_of(record.Fields.begin(), record.Fields.end(),
                        [](const std::string& f) { return f.find('\0') != std::string::npos; });
        RowFit fit;
        if (!record.Problem.empty()) {
            row.Problem = record.Problem;
        } else if (hasNul) {
            row.Problem = "a field holds a NUL byte";
        } else if (fit = FitRowToHeader(map, record.Fields); !fit.Problem.empty()) {
            row.Problem = fit.Problem;
        } else {
            shortRows += fit.Padded ? 1 : 0;
            ImportRow made =
                MakeImportRow(record.Row, ReadFormatRow(map, Decoded(record.Fields)), importStamp);
            swap(row, made);
        }
        swap(rows.emplace_back(), row);
    }
}

}  // namespace

std::vector<wxString> Decoded(const std::vector<std::string>& fields)
{
    std::vector<wxString> decoded;
    decoded.reserve(fields.size());
    for (const auto& field : fields) {
        decoded.push_back(wxString::FromUTF8(field.data(), field.size()));
    }
    return decoded;
}

std::vector<ImportRow> ReadRows(CsvReader& reader, const ColumnMap& map,
                                const wxString& importStamp, std::size_t& shortRows,
                                std::size_t twoThreadsFrom)
{
    std::vector<ImportRow> rows;
    // Where the second half starts is found by reading the records before
    // it: a quoted field may hold a line break.
    CsvReader second = reader;
    if (reader.BytesLeft() >= twoThreadsFrom) {
        const std::size_t middle = reader.Offset() + reader.BytesLeft() / 2;
        CsvRecord skipped;
        while (second.Offset() < middle && second.Next(skipped)) {
        }
    }
    if (reader.BytesLeft() < twoThreadsFrom || second.Unterminated() || second.BytesLeft() == 0) {
        ReadRowsInto(reader, map, importStamp, shortRows, rows);
        return rows;
    }
    CsvReader first = reader;
    first.EndAt(second.Offset());
    rows.reserve(first.LinesLeft() + second.LinesLeft());
    std::size_t firstShort = 0;
    std::vector<ImportRow> rest;
    std::size_t restShort = 0;
    std::future<void> head = std::async(
        std::launch::async, [&] { ReadRowsInto(first, map, importStamp, firstShort, rows); });
    ReadRowsInto(second, map, importStamp, restShort, rest);  // a throw waits for head
    head.get();
    for (ImportRow& row : rest) {
        swap(rows.emplace_back(), row);
    }
    shortRows += firstShort + restShort;
    reader = second;
    return rows;
}

RowFit FitRowToHeader(const ColumnMap& map, std::vector<std::string>& fields)
{
    RowFit fit;
    const std::size_t count = fields.size();
    bool reachesRequired = true;
    for (std::size_t i = 0; i < map.Position.size(); ++i) {
        if (map.Format->Columns[i].Required && map.Position[i] >= 0 &&
            static_cast<std::size_t>(map.Position[i]) >= count) {
            reachesRequired = false;
        }
    }
    if (count > map.HeaderSize || (count < map.HeaderSize && !reachesRequired)) {
        fit.Problem = "the row has " + std::to_string(count) + " fields, the header " +
                      std::to_string(map.HeaderSize);
        return fit;
    }
    if (count < map.HeaderSize) {
        fields.resize(map.HeaderSize);
        fit.Padded = true;
    }
    return fit;
}

ImportPlan PlanImport(const std::vector<SiteRecord>& kept, const std::vector<wxString>& loginIds,
                      std::vector<ImportRow> rows, const ImportOptions& options)
{
    ImportPlan plan;
    std::unordered_map<wxString, const SiteRecord*> keptByName;
    for (const auto& site : kept) {
        // The first in name order answers for names that differ only in case.
        auto [at, inserted] = keptByName.emplace(SiteMerge::NameKey(site.WebSite), &site);
        if (!inserted && site.WebSite < at->second->WebSite) {
            at->second = &site;
        }
    }

    // Each account once: a name taken by another login id sends the row on to
    // "name (login id)"; rows of one account keep the later stamp.
    std::unordered_map<wxString, std::size_t> slotOfName;
    slotOfName.reserve(rows.size());
    std::vector<Slot> order;
    order.reserve(rows.size());
    for (const auto& row : rows) {
        if (row.NotALogin) {
            ++plan.NotLogins;
            continue;
        }
        if (!row.Problem.empty()) {
            plan.SkippedRows.push_back({row.Row, row.Problem});
            continue;
        }
        const wxString& loginId = row.Site.UserId;
        for (int attempt = 0;; ++attempt) {
            // The row's own name is not copied.
            const wxString renamed =
                attempt == 0 ? wxString() : RenameAttempt(row.Site.WebSite, loginId, attempt);
            const wxString& name = attempt == 0 ? row.Site.WebSite : renamed;
            if (attempt > 0) {
                if (const std::string why = WhyNotStorable(name, "site name with the login id");
                    !why.empty()) {
                    plan.SkippedRows.push_back(
                        {row.Row, "another account has this site name, and " + why});
                    break;
                }
            }
            const wxString key = SiteMerge::NameKey(name);
            const auto claimed = slotOfName.find(key);
            const auto local = keptByName.find(key);
            const SiteRecord* keptSite = local == keptByName.end() ? nullptr : local->second;
            const wxString* owner = claimed != slotOfName.end()
                                        ? &order[claimed->second].Row->Site.UserId
                                    : keptSite != nullptr ? &keptSite->UserId
                                                          : nullptr;
            if (owner != nullptr && *owner != loginId) {
                continue;  // another account: try the next name
            }
            if (attempt > 0) {
                plan.RenamedRows.push_back(
                    {row.Row,
                     "another login id has a site of this name; kept as a site of its own "
                     "named with its login id"});
            }
            if (claimed == slotOfName.end()) {
                slotOfName.emplace(key, order.size());
                order.push_back({&row, &row, attempt, keptSite});
                break;
            }
            const ImportRow*& taken = order[claimed->second].Row;
            if (SiteMerge::IsLater(row.Site.TimeStamp, taken->Site.TimeStamp)) {
                plan.SupersededRows.push_back({taken->Row, row.Row});
                taken = &row;
            } else {
                plan.SupersededRows.push_back({row.Row, taken->Row});
            }
            break;
        }
    }

    std::unordered_set<wxString> knownIds(loginIds.begin(), loginIds.end());
    const auto takeLoginId = [&](const ImportRow& row) {
        if (knownIds.count(row.Site.UserId) != 0) {
            return true;
        }
        if (knownIds.size() >= MaxLoginIds) {
            ++plan.LoginIdsLeftOff;
            return true;
        }
        knownIds.insert(row.Site.UserId);
        plan.NewLoginIds.push_back(row.Site.UserId);
        return true;
    };

    // Each row has its slot: the look-ups go before room is made for the sites.
    decltype(slotOfName)().swap(slotOfName);
    decltype(keptByName)().swap(keptByName);
    // A site is copied, not moved, when the vector grows.
    plan.Added.reserve(order.size());
    for (const Slot& slot : order) {
        // Each row is in one slot at most: its site can be taken from it.
        ImportRow& row = const_cast<ImportRow&>(*slot.Row);
        // Before the row's site is taken: the namer may be that row.
        const wxString name =
            RenameAttempt(slot.Namer->Site.WebSite, slot.Namer->Site.UserId, slot.Attempt);
        for (const auto& warning : row.Warnings) {
            plan.WarnedRows.push_back({row.Row, warning});
        }
        const SiteRecord* local = slot.Local;
        if (local == nullptr) {
            if (takeLoginId(row)) {
                SiteRecord& added = plan.Added.emplace_back();
                SwapSites(added, row.Site);
                if (added.WebSite != name) {
                    added.WebSite = name;
                }
            }
            continue;
        }
        if (SiteMerge::SameContent(*local, row.Site)) {
            plan.Unchanged.push_back(row.Row);
            continue;
        }
        const bool replace = row.HasStamp
                                 ? SiteMerge::Decide(local, row.Site) == SiteMerge::Action::Replace
                                 : options.PreferImport;
        if (!replace) {
            if (!row.HasStamp) {
                plan.ConflictRows.push_back(
                    {row.Row,
                     "no time stamp, and the kept site differs; left as it is "
                     "(--prefer-import takes the row)"});
            } else {
                plan.Unchanged.push_back(row.Row);
            }
        } else if (takeLoginId(row)) {
            SiteRecord updated = row.Site;
            updated.WebSite = local->WebSite;
            updated.AccessCount = local->AccessCount;
            plan.Updated.push_back(std::move(updated));
        }
    }
    const auto byRow = [](const auto& a, const auto& b) { return a.Row < b.Row; };
    for (auto* notes :
         {&plan.SkippedRows, &plan.RenamedRows, &plan.ConflictRows, &plan.WarnedRows}) {
        std::stable_sort(notes->begin(), notes->end(), byRow);
    }
    return plan;
}
