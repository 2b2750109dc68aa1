/*
 * Completes CSV rows into site records and works out, in memory only, what they would change among
 * the kept sites. MakeImportRow fills the gaps of one row and notes the first reason it cannot be
 * stored. PlanImport then takes the rows together, reduces them to one per name, asks SiteMerge
 * how each compares with the kept site and sorts the outcomes into an ImportPlan. Nothing is
 * written here; the plan is handed back to the caller.
 */
#include "ImportPlan.h"

#include "DataFile.h"
#include "SiteMerge.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

// An empty result means the text can be stored. The message carries the column's name and not the
// text, since the text may be a password.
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

ImportRow MakeImportRow(std::size_t row, FormatRow read, const wxString& importStamp)
{
    ImportRow made;
    made.Row = row;
    made.NotALogin = read.NotALogin;
    made.Problem = std::move(read.Problem);
    SiteRecord& s = made.Site;
    s.WebSite = read.Name.empty() ? FormatText::HostName(read.Url) : read.Name;
    s.SiteUrl = read.Url;
    s.UserId = read.LoginId;
    s.UserPassword = read.Password;
    s.AdditionalData = read.Notes.empty() ? Markers::EmptyData : read.Notes;
    s.TimeStamp = read.TimeStamp.value_or(importStamp);
    s.AccessCount = read.AccessCount.value_or(0);
    // A problem the format reader found comes first: the site is filled in as far as it goes, but
    // the checks below would only hide the real reason.
    if (!made.Problem.empty()) {
        return made;
    }
    // Reached when there was no title and the address gave no host either. Only the first gap is
    // told: a row without name and password says "no site name".
    if (s.WebSite.empty()) {
        made.Problem = "no site name";
    } else if (s.UserId.empty()) {
        made.Problem = "no login id";
    } else if (s.UserPassword.empty()) {
        made.Problem = "no password";
    }
    // The completed values are checked, so a name taken from the address has to be storable too.
    const std::pair<const wxString*, const char*> columns[] = {{&s.WebSite, "site name"},
                                                               {&s.SiteUrl, "address"},
                                                               {&s.UserId, "login id"},
                                                               {&s.UserPassword, "password"},
                                                               {&s.AdditionalData, "note"}};
    for (const auto& [text, column] : columns) {
        if (made.Problem.empty()) {
            made.Problem = WhyNotStorable(*text, column);
        }
    }
    return made;
}

ImportPlan PlanImport(const std::vector<SiteRecord>& kept, const std::vector<wxString>& loginIds,
                      const std::vector<ImportRow>& rows)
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

    // Rows of one name: the later stamp wins.
    std::unordered_map<wxString, std::size_t> slotOfName;
    std::vector<const ImportRow*> order;  // one slot per name, in the order names appear
    for (const auto& row : rows) {
        // Tested before Problem, because MakeImportRow may also have given such a row a problem
        // like "no password"; it is counted and not listed as skipped.
        if (row.NotALogin) {
            ++plan.NotLogins;
            continue;
        }
        // Dropped before names are compared, so a row that cannot be stored never supersedes a
        // good one of the same name.
        if (!row.Problem.empty()) {
            plan.SkippedRows.push_back({row.Row, row.Problem});
            continue;
        }
        const auto [at, inserted] =
            slotOfName.emplace(SiteMerge::NameKey(row.Site.WebSite), order.size());
        if (inserted) {
            order.push_back(&row);
            continue;
        }
        // A reference to the slot, so a later row takes over the place of the first. Rows 2, 5 and
        // 7 of one name with rising stamps give {2, 5} and {5, 7}: ByRow is the row that won at
        // that moment, not always the final one.
        const ImportRow*& taken = order[at->second];
        if (SiteMerge::IsLater(row.Site.TimeStamp, taken->Site.TimeStamp)) {
            plan.SupersededRows.push_back({taken->Row, row.Row});
            taken = &row;
        } else {
            plan.SupersededRows.push_back({row.Row, taken->Row});
        }
    }

    std::unordered_set<wxString> knownIds(loginIds.begin(), loginIds.end());
    // Has side effects: it reserves a new login id or records the row as skipped, so call it once
    // a row is sure to be taken. With one place left, the first new id fits, a second is skipped,
    // and a later row with a known id still passes.
    const auto takeLoginId = [&](const ImportRow& row) {
        if (knownIds.count(row.Site.UserId) != 0) {
            return true;
        }
        if (knownIds.size() >= MaxLoginIds) {
            plan.SkippedRows.push_back({row.Row, "no more login ids can be stored"});
            return false;
        }
        knownIds.insert(row.Site.UserId);
        plan.NewLoginIds.push_back(row.Site.UserId);
        return true;
    };

    for (const ImportRow* row : order) {
        const auto found = keptByName.find(SiteMerge::NameKey(row->Site.WebSite));
        const SiteRecord* local = found == keptByName.end() ? nullptr : found->second;
        switch (SiteMerge::Decide(local, row->Site)) {
            case SiteMerge::Action::Add:
                if (takeLoginId(*row)) {
                    plan.Added.push_back(row->Site);
                }
                break;
            case SiteMerge::Action::Replace:
                // Compared before takeLoginId, so that a row that changes nothing uses up no login
                // id.
                if (SiteMerge::SameContent(*local, row->Site)) {
                    plan.Unchanged.push_back(row->Row);
                } else if (takeLoginId(*row)) {
                    SiteRecord updated = row->Site;
                    updated.WebSite = local->WebSite;
                    updated.AccessCount = local->AccessCount;
                    plan.Updated.push_back(std::move(updated));
                }
                break;
            case SiteMerge::Action::Keep:
                plan.Unchanged.push_back(row->Row);
                break;
        }
    }
    // Skipped rows come from two passes, bad rows first and those beyond the login id limit after
    // them; sorting brings them back into file order.
    std::sort(plan.SkippedRows.begin(), plan.SkippedRows.end(),
              [](const auto& a, const auto& b) { return a.Row < b.Row; });
    return plan;
}
