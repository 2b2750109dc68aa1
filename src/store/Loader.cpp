/*
 * Judges a parsed data file and converts its records into what the program works with: database
 * rows, list rows, a settings row or a whole snapshot. CheckLoad looks for what would make loading
 * fail, such as two sites of one name, without touching the database; the Insert functions then
 * write the records. ParametersFromHeader is the shared path for settings, used directly or
 * through KeptParameters, which SnapshotOf calls. Login ids and their moments are parallel lists,
 * and a moment that is lacking counts as empty text.
 */
#include "Loader.h"

#include <map>

#include <wx/intl.h>

#include <algorithm>
#include <unordered_set>

// The first refusal found ends the check, and Loadable is true only if none was. The counts are
// meant for a loadable file: after a duplicate name, LoginIds is already filled while Sites is
// still 0.
LoadCheck CheckLoad(const ParsedDataFile& file)
{
    LoadCheck check;
    if (file.Verdict == DataFileVerdict::Empty) {
        check.Refusal = LoadRefusal::LengthError;
        return check;
    }
    if (file.Verdict == DataFileVerdict::Newer) {
        // Saving it in our older layout would drop what the newer one added.
        check.Refusal = LoadRefusal::Newer;
        return check;
    }
    if (file.Verdict != DataFileVerdict::Ok) {
        check.Refusal = LoadRefusal::Damaged;
        return check;
    }
    // SQLite reads a bound text up to its first NUL: two keys that differ
    // only after one would meet as one. No file of ours holds one there.
    const auto holdsNul = [](const wxString& text) {
        return text.find(wxUniChar(0)) != wxString::npos;
    };
    if (std::any_of(file.Header.LoginIds.begin(), file.Header.LoginIds.end(), holdsNul) ||
        std::any_of(file.Sites.begin(), file.Sites.end(),
                    [&](const SiteRecord& site) { return holdsNul(site.WebSite); })) {
        check.Refusal = LoadRefusal::Damaged;
        return check;
    }
    if (file.Header.HasLoginIds) {
        // The set drops repeats: the ids "a", "b", "a" count as 2. Without a login id list in the
        // header the count stays 0.
        check.LoginIds =
            std::unordered_set<wxString>(file.Header.LoginIds.begin(), file.Header.LoginIds.end())
                .size();
    }
    // Names compared as the table's primary key compares them: exactly.
    std::vector<const wxString*> names;
    // Pointers into file.Sites spare copying each name. They stay valid because the file is not
    // changed during the check.
    names.reserve(file.Sites.size());
    for (const auto& site : file.Sites) {
        if (!site.WebSite.empty()) {
            names.push_back(&site.WebSite);
        }
    }
    const auto byName = [](const wxString* a, const wxString* b) { return *a < *b; };
    // A file is written in name order: checking that costs a tenth of a sort.
    if (!std::is_sorted(names.begin(), names.end(), byName)) {
        std::sort(names.begin(), names.end(), byName);
    }
    // Equal names are neighbours once sorted, so one pass finds any duplicate. Unnamed sites were
    // left out above; several of them do not refuse the file.
    const auto twice = std::adjacent_find(
        names.begin(), names.end(), [](const wxString* a, const wxString* b) { return *a == *b; });
    if (twice != names.end()) {
        check.Refusal = LoadRefusal::RecordingFailed;
        return check;
    }
    check.Sites = names.size();
    return check;
}

// wxTRANSLATE only marks the text for the catalogue and returns it unchanged, so the caller still
// has to translate it.
const char* LoadRefusalMessage(LoadRefusal refusal)
{
    switch (refusal) {
        case LoadRefusal::None:
            break;
        case LoadRefusal::LengthError:
            return wxTRANSLATE("Clavorium.ini length error");
        case LoadRefusal::Damaged:
            return wxTRANSLATE(
                "Clavorium.ini is damaged or was not written by this program. It has not been "
                "changed.");
        case LoadRefusal::Newer:
            return wxTRANSLATE(
                "Clavorium.ini was written by a newer version of this program. It has not been "
                "changed.");
        case LoadRefusal::RecordingFailed:
            return wxTRANSLATE("recording data failed");
    }
    return "";
}

std::vector<wxString> InsertLoginIds(WorkingDatabase& db, const DataFileHeader& header)
{
    std::vector<wxString> known;
    std::unordered_set<wxString> seen;
    for (std::size_t i = 0; i < header.LoginIds.size(); ++i) {
        const wxString& id = header.LoginIds[i];
        // The insertion succeeds only for an id not seen before, so a repeated id reaches the
        // table once, with the moment of its first place in the list.
        if (seen.insert(id).second) {
            known.push_back(id);
            db.InsertLoginId(
                id, i < header.LoginIdMoments.size() ? header.LoginIdMoments[i] : wxString());
        }
    }
    // Sorted only now, because the ids had to go into the table in file order.
    std::sort(known.begin(), known.end());
    return known;
}

void InsertSites(WorkingDatabase& db, const std::vector<SiteRecord>& sites)
{
    // One transaction holds all the sites; Commit is reached only if no insert has thrown.
    Transaction transaction(db);
    db.InsertSites(sites);
    transaction.Commit();
}

void InsertRecords(WorkingDatabase& db, const ParsedDataFile& file)
{
    // Sites and deletions belong to one transaction, so an exception in either insert skips the
    // commit for both.
    Transaction transaction(db);
    db.InsertSites(file.Sites);
    db.InsertDeletions(file.SiteDeletions, file.LoginIdDeletions);
    transaction.Commit();
}

std::vector<std::pair<wxString, long>> ListRows(const std::vector<SiteRecord>& sites)
{
    // Sorted as pointers: wxString is copied, not moved, so each name is copied once.
    std::vector<const SiteRecord*> named;
    named.reserve(sites.size());
    for (const auto& site : sites) {
        if (!site.WebSite.empty()) {
            named.push_back(&site);
        }
    }
    // wxString orders by code point, as the table's binary collation orders UTF-8.
    std::sort(named.begin(), named.end(), [](const SiteRecord* a, const SiteRecord* b) {
        // The larger count comes first, and the name decides between equal ones: b with 3, a with
        // 3 and c with 7 give c, a, b. Names being unique in a loadable file, the order is fully
        // determined.
        if (a->AccessCount != b->AccessCount) {
            return a->AccessCount > b->AccessCount;
        }
        return a->WebSite < b->WebSite;
    });
    std::vector<std::pair<wxString, long>> rows;
    rows.reserve(named.size());
    for (const SiteRecord* site : named) {
        rows.emplace_back(site->WebSite, site->AccessCount);
    }
    return rows;
}

ParametersText ParametersFromHeader(const DataFileHeader& h, const ParametersText& defaults,
                                    const wxString& appVersion, const wxString& today)
{
    auto number = [](long value) { return wxString::Format("%ld", value); };
    // Starts from the defaults and overwrites them. The optional header fields below are copied
    // only when present, so a setting the file lacks keeps its default.
    ParametersText p = defaults;
    p.FileVersion = h.LoadedFileVersion;
    p.AppVersion = appVersion;
    p.ApplicationPassword = h.ApplicationPassword;
    p.SecondsToShutApplication = number(h.SecondsToShutApplication);
    p.SecondsToErasePassword = number(h.SecondsToErasePassword);
    if (h.PrinterPaperId) {
        p.PrinterPaperId = number(*h.PrinterPaperId);
    }
    if (h.ShowErasedMessage) {
        p.DisplayPasswordMessage =
            *h.ShowErasedMessage ? Markers::ShowMessage : Markers::HideMessage;
    }
    if (h.FontSize) {
        p.FontSize = number(*h.FontSize);
    }
    if (h.AutoConnect) {
        p.AutoConnect = *h.AutoConnect;
    }
    if (h.SecondsShutoffLag) {
        p.SecondsShutoffLag = number(*h.SecondsShutoffLag);
    }
    // Takes the two characters from index 5, the month of a date written year first: "2031-04-09"
    // gives "04". An empty date gives empty text.
    p.PreferredLastUpdate = today.Mid(5, 2);
    p.Changed = h.ParametersChanged;
    // Extra settings are merged by name: those of the header win, and defaults it does not mention
    // stay. The stamps below are replaced as a whole.
    for (const auto& [name, value] : h.SettingsExtra) {
        p.Extra[name] = value;
    }
    p.Stamps = h.SettingStamps;
    return p;
}

void TakeSettingMoments(ParametersText& parameters, const DataFileHeader& header)
{
    // Merges by name, so entries already in the row survive unless the header holds the same one.
    // The row's other settings are not touched.
    for (const auto& [name, value] : header.SettingsExtra) {
        parameters.Extra[name] = value;
    }
    parameters.Stamps = header.SettingStamps;
}

ParametersText DefaultParameters()
{
    // The defaults are those of the columns: one list for every caller.
    ParametersText p;
    for (const auto& column : SettingColumns) {
        // Columns not kept in the header are skipped and stay as ParametersText initialises them.
        // One marked InHeader needs a field that Setting can return, as the result is written
        // through at once.
        if (column.InHeader) {
            *p.Setting(column.Name) = column.Default;
        }
    }
    return p;
}

ParametersText KeptParameters(const DataFileHeader& header)
{
    // The file's own version is passed in place of the running program's. The empty date leaves
    // the month blank, and the next line puts back the one from the header, or empty text if it
    // has none.
    ParametersText p = ParametersFromHeader(header, DefaultParameters(), header.AppVersion, "");
    p.PreferredLastUpdate = header.PreferredLastUpdate.value_or(wxString());
    return p;
}

DataFileSnapshot SnapshotOf(const ParsedDataFile& file)
{
    // The copy is what the other overload empties, so the caller's file stays whole.
    ParsedDataFile copy = file;
    return SnapshotOf(std::move(copy));
}

DataFileSnapshot SnapshotOf(ParsedDataFile&& file)
{
    DataFileSnapshot s;
    s.Parameters = KeptParameters(file.Header);
    // The map keeps each id once and in sorted order, whatever the order in the file.
    std::map<wxString, wxString> ids;
    const auto& header = file.Header;
    for (std::size_t i = 0; i < header.LoginIds.size(); ++i) {
        const wxString moment =
            i < header.LoginIdMoments.size() ? header.LoginIdMoments[i] : wxString();
        auto [at, inserted] = ids.emplace(header.LoginIds[i], moment);
        // A repeated id keeps the greatest moment, compared as text. An empty one therefore gives
        // way to any other.
        if (!inserted && at->second < moment) {
            at->second = moment;
        }
    }
    for (const auto& [id, moment] : ids) {
        // Both lists grow together, so an id and its moment share the same index.
        s.LoginIds.push_back(id);
        s.LoginIdMoments.push_back(moment);
    }
    // The vector is taken whole: a site moved alone would be copied.
    s.Sites = std::move(file.Sites);
    // Removing the unnamed sites keeps the order of the rest, so a file written in name order
    // still passes the test below without a sort.
    s.Sites.erase(std::remove_if(s.Sites.begin(), s.Sites.end(),
                                 [](const SiteRecord& site) { return site.WebSite.empty(); }),
                  s.Sites.end());
    // A file is written in name order: sorting it again would copy every site.
    const auto byName = [](const SiteRecord& a, const SiteRecord& b) {
        return a.WebSite < b.WebSite;
    };
    if (!std::is_sorted(s.Sites.begin(), s.Sites.end(), byName)) {
        // Stable, so sites of the same name would keep their file order; duplicates are not
        // removed here.
        std::stable_sort(s.Sites.begin(), s.Sites.end(), byName);
    }
    // The caller's file has now given up its sites and deletions; its header was only read.
    s.SiteDeletions = std::move(file.SiteDeletions);
    s.LoginIdDeletions = std::move(file.LoginIdDeletions);
    return s;
}
