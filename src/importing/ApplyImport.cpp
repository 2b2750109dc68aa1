#include "ApplyImport.h"

#include "SiteFields.h"

#include <algorithm>

void AddBroughtHistory(WorkingDatabase& db, const SiteRecord& site)
{
    if (site.Earlier.empty()) {
        return;
    }
    std::vector<EarlierValue> history = db.EarlierVersions(site.WebSite);
    // A KeePass file keeps seconds and no computer: a value this file already
    // has at that second (an export of it coming back) is the same value.
    std::vector<EarlierValue> brought;
    for (const EarlierValue& value : site.Earlier) {
        const bool known =
            std::any_of(history.begin(), history.end(), [&value](const EarlierValue& kept) {
                return kept.Field == value.Field && kept.Value == value.Value &&
                       kept.When.Moment.substr(0, 19) == value.When.Moment.substr(0, 19);
            });
        if (!known) {
            brought.push_back(value);
        }
    }
    SiteFields::AddEarlier(history, brought);
    wxSQLite3Statement update =
        db.Connection().PrepareStatement("UPDATE Sites SET Earlier = ?1 WHERE WebSite = ?2");
    update.Bind(1, SiteFields::EarlierText(history));
    update.Bind(2, site.WebSite);
    update.ExecuteUpdate();
}

bool ApplyImport(WorkingDatabase& db, const ImportPlan& plan,
                 const std::function<bool(std::size_t, std::size_t)>& goOn)
{
    const std::size_t total = plan.Added.size() + plan.Updated.size();
    std::size_t done = 0;
    const auto mayGoOn = [&] { return !goOn || goOn(done, total); };
    Transaction run(db);
    for (const auto& id : plan.NewLoginIds) {
        db.AddLoginId(id);
    }
    for (std::size_t from = 0; from < plan.Added.size(); from += ImportBatch) {
        if (!mayGoOn()) {
            return false;
        }
        const std::size_t to = std::min(plan.Added.size(), from + ImportBatch);
        db.InsertNewSites(
            std::vector<SiteRecord>(plan.Added.begin() + from, plan.Added.begin() + to));
        for (std::size_t i = from; i < to; ++i) {
            AddBroughtHistory(db, plan.Added[i]);
        }
        done = to;
    }
    for (std::size_t from = 0; from < plan.Updated.size(); from += ImportBatch) {
        if (!mayGoOn()) {
            return false;
        }
        const std::size_t to = std::min(plan.Updated.size(), from + ImportBatch);
        for (std::size_t i = from; i < to; ++i) {
            db.OverwriteSite(plan.Updated[i]);
            AddBroughtHistory(db, plan.Updated[i]);
        }
        done += to - from;
    }
    if (!mayGoOn()) {
        return false;
    }
    run.Commit();
    return true;
}
