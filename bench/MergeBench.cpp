// Another computer's save merged into an open copy, as the window does when
// the file changes under it: 10,000 sites on each side, 5,000 of them
// changed there. Compared with loading one such file.
#include "BenchData.h"
#include "BenchRatios.h"
#include "CopyTrust.h"
#include "DataSession.h"
#include "Loader.h"
#include "Moments.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kSites = 10000;

DataFileSnapshot Ours()
{
    DataFileSnapshot s = ManySites(kSites);
    for (auto& site : s.Sites) {
        site.Version = "0a0a0a0a=2026-12-01T08:00:00.000Z";
    }
    return s;
}

// Every other site changed on the other computer, later.
DataFileSnapshot Theirs()
{
    DataFileSnapshot s = Ours();
    for (std::size_t i = 0; i < s.Sites.size(); i += 2) {
        s.Sites[i].UserPassword += "-there";
        s.Sites[i].Version += " 0b0b0b0b=2026-12-01T09:00:00.000Z";
    }
    return s;
}

const std::string& FileBytes(const DataFileSnapshot& snapshot, int which)
{
    static std::string files[2];
    if (files[which].empty()) {
        BlowfishContext context;
        BlowfishInit(context, 0, 0);
        files[which] = EncipherDataFile(snapshot, context);
    }
    return files[which];
}

ParsedDataFile Parse(const std::string& bytes)
{
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    return ParseDataFileText(DecipherDataFile(PlainBytes(bytes.data(), bytes.size()), context));
}

void LoadOneFile(benchmark::State& state)
{
    const std::string& bytes = FileBytes(Ours(), 0);
    for (auto _ : state) {
        WorkingDatabase db;
        db.Open();
        const ParsedDataFile file = Parse(bytes);
        InsertLoginIds(db, file.Header);
        InsertRecords(db, file);
        benchmark::DoNotOptimize(db.SiteCount());
        state.PauseTiming();
        db.Close();
        state.ResumeTiming();
    }
}
BENCHMARK(LoadOneFile)->Unit(benchmark::kMillisecond);

void MergeAnotherComputersFile(benchmark::State& state)
{
    const std::string& ours = FileBytes(Ours(), 0);
    const std::string& theirs = FileBytes(Theirs(), 1);
    std::size_t changed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WorkingDatabase db;
        db.Open();
        const ParsedDataFile file = Parse(ours);
        InsertLoginIds(db, file.Header);
        InsertRecords(db, file);
        state.ResumeTiming();

        const DataFileSnapshot mine = db.Snapshot();
        DataFileSnapshot other = SnapshotOf(Parse(theirs));
        Admit(mine, other, Moments::NowMilliseconds());
        const DataFileSnapshot merged = MergeSnapshots(mine, other);
        // As the window does: nothing no file could hold is taken in.
        benchmark::DoNotOptimize(WhyNotWritable(merged));
        db.Replace(merged);
        changed = Summarise(mine, merged).Changed;

        state.PauseTiming();
        db.Close();
        state.ResumeTiming();
    }
    state.counters["changed"] = static_cast<double>(changed);
}
BENCHMARK(MergeAnotherComputersFile)->Unit(benchmark::kMillisecond);

const bool kRatio = AddBenchRatio("MergeAnotherComputersFile", "LoadOneFile", 1.5);

}  // namespace
