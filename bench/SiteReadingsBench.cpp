// What the finder and the set of taken names cost once the sites changed
// (an edit, then Ctrl+F or Add), and what a counted use costs them (a click):
// nothing read again.
#include "BenchData.h"
#include "SiteReadings.h"

#include <benchmark/benchmark.h>

namespace {

void Fill(WorkingDatabase& db, int count)
{
    db.Open();
    db.InsertSites(ManySites(count).Sites);
}

void BM_FinderAfterAnEdit(benchmark::State& state)
{
    WorkingDatabase db;
    Fill(db, static_cast<int>(state.range(0)));
    SiteReadings readings(db);
    for (auto _ : state) {
        db.Connection().ExecuteUpdate("UPDATE Sites SET SiteUrl = SiteUrl WHERE rowid = 1");
        benchmark::DoNotOptimize(readings.CurrentFinder().SiteCount());
    }
}
BENCHMARK(BM_FinderAfterAnEdit)->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TakenNamesAfterAnEdit(benchmark::State& state)
{
    WorkingDatabase db;
    Fill(db, static_cast<int>(state.range(0)));
    SiteReadings readings(db);
    for (auto _ : state) {
        db.Connection().ExecuteUpdate("UPDATE Sites SET SiteUrl = SiteUrl WHERE rowid = 1");
        benchmark::DoNotOptimize(readings.TakenNames().Holds("Site"));
    }
}
BENCHMARK(BM_TakenNamesAfterAnEdit)->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FinderAfterAClick(benchmark::State& state)
{
    WorkingDatabase db;
    const DataFileSnapshot sites = ManySites(static_cast<int>(state.range(0)));
    db.Open();
    db.InsertSites(sites.Sites);
    SiteReadings readings(db);
    readings.CurrentFinder();
    long count = 0;
    for (auto _ : state) {
        db.CountUse(sites.Sites[0].WebSite, ++count, "2026-01-02T10:00:00");
        benchmark::DoNotOptimize(readings.CurrentFinder().SiteCount());
    }
}
BENCHMARK(BM_FinderAfterAClick)->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
