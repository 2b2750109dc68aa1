#include "ApplyImport.h"

#include <algorithm>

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
        done = to;
    }
    for (std::size_t from = 0; from < plan.Updated.size(); from += ImportBatch) {
        if (!mayGoOn()) {
            return false;
        }
        const std::size_t to = std::min(plan.Updated.size(), from + ImportBatch);
        for (std::size_t i = from; i < to; ++i) {
            db.OverwriteSite(plan.Updated[i]);
        }
        done += to - from;
    }
    if (!mayGoOn()) {
        return false;
    }
    run.Commit();
    return true;
}
