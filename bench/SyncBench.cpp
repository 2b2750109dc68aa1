// A synchronisation of n local and n reference sites, half of the names
// shared (in another letter case for every other one), a quarter of the shared
// ones newer in the reference: reading the reference file, merging and
// applying. Compared with loading 10,000 sites behind the prompt.
#include "BenchData.h"
#include "BenchRatios.h"
#include "Loader.h"
#include "Merge.h"
#include "ReferenceLoader.h"
#include "SaveLocalAppDataThread.h"
#include "SiteListModel.h"

#include <benchmark/benchmark.h>

#include <wx/filename.h>

#include <map>

namespace {

// Builds count reference sites. Of the first eight, 0, 2, 4 and 6 share a local name and the odd
// ones exist only here; 2 and 6 are in capitals, 0 carries a later time stamp and a changed
// password, and 4 is an unchanged copy.
DataFileSnapshot ReferenceSites(int count)
{
    DataFileSnapshot s = ManySites(0);
    s.Parameters.ApplicationPassword = "reference password";
    for (int i = 0; i < 20; ++i) {
        s.LoginIds.push_back(wxString::Format("user%02d@example.org", i + 10));
    }
    // The names match only because the benchmarks fill their local side from ManySites with the
    // same count.
    const DataFileSnapshot local = ManySites(count);
    for (int i = 0; i < count; ++i) {
        if (i % 2 == 0) {
            SiteRecord site = local.Sites[i];
            if (i % 4 == 2) {
                site.WebSite = site.WebSite.Upper();
            }
            // A multiple of 8 never leaves 2 when divided by 4, so a newer site keeps the letter
            // case of its local name.
            if (i % 8 == 0) {
                site.TimeStamp = "2026-09-01T08:00:00";
                site.UserPassword += "-new";
            }
            s.Sites.push_back(site);
        } else {
            s.Sites.push_back({wxString::Format("Reference site %05d", i),
                               wxString::Format("https://www.reference%05d.org", i),
                               "someone@example.org", wxString::Format("r3f-%05d", i),
                               "2026-08-01T08:00:00", "EmptyData", i % 5});
        }
    }
    return s;
}

// Builds the enciphered file on the first call for a count and keeps it until the process ends,
// since the library may call a benchmark function several times to settle on a number of
// iterations. The returned reference stays valid when other counts are added, because a std::map
// does not move its elements.
const std::string& ReferenceBytes(int count)
{
    static std::map<int, std::string> files;
    auto& bytes = files[count];
    if (bytes.empty()) {
        BlowfishContext context;
        BlowfishInit(context, 0, 0);
        bytes.assign(EncipherDataFile(ReferenceSites(count), context));
    }
    return bytes;
}

// The merge plan of the sites in db against the reference, as the window makes it.
MergePlan PlanLocalMerge(WorkingDatabase& db, const ReferenceLists& reference)
{
    // Two parallel lists: the same index in both means the same site, so they must be filled
    // together.
    std::vector<wxString> names;
    std::vector<wxString> stamps;
    for (auto& [name, stamp] : db.SitesForComparison()) {
        names.push_back(std::move(name));
        stamps.push_back(std::move(stamp));
    }
    return PlanMerge(names, stamps, reference);
}

// Times the whole path from enciphered bytes to a merged database: decipher, parse, merge the
// login ids, plan and apply. Filling and closing the database are kept out of the time.
void Synchronise(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    const DataFileSnapshot local = ManySites(count);
    const std::string& bytes = ReferenceBytes(count);
    std::size_t added = 0;
    std::size_t modified = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // ApplyMerge changes the database, so each iteration needs a fresh one; a second merge
        // into the same one would not be the same work.
        WorkingDatabase db;
        db.Open();
        InsertLoginIds(db, {});
        InsertSites(db, local.Sites);
        state.ResumeTiming();

        ReferenceFile file =
            ParseReferenceFile(DecipherDataFile(PlainBytes(bytes.data(), bytes.size()), context));
        MergeLoginIds(db, file.LoginIds);
        const MergePlan plan = PlanLocalMerge(db, file.Lists);
        const ApplyOutcome outcome = ApplyMerge(db, file.Lists, plan);
        benchmark::DoNotOptimize(outcome.Applied);
        // Each iteration has the same input, so the last values stand for all. With 10,000 sites
        // the reference is built with 5,000 names of its own and 1,250 newer shared sites.
        added = plan.AddedSites.size();
        modified = plan.ModifiedSites.size();

        state.PauseTiming();
        db.Close();
        // The file, the plan and the closed database are destroyed after this point, so their
        // destruction is part of the time.
        state.ResumeTiming();
    }
    state.counters["local"] = count;
    state.counters["reference"] = count;
    state.counters["added"] = static_cast<double>(added);
    state.counters["modified"] = static_cast<double>(modified);
}
BENCHMARK(Synchronise)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The three parts on their own.
void SyncReadReference(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    // Fetched before the loop, so that building and enciphering the file is not timed.
    const std::string& bytes = ReferenceBytes(count);
    for (auto _ : state) {
        const ReferenceFile file =
            ParseReferenceFile(DecipherDataFile(PlainBytes(bytes.data(), bytes.size()), context));
        benchmark::DoNotOptimize(file.Lists.Size());
    }
}
BENCHMARK(SyncReadReference)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Times PlanMerge alone. Planning leaves its const inputs as they are, so one set of names, stamps
// and lists serves all iterations and the timing is never paused.
void SyncPlan(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    const ReferenceFile file =
        ParseReferenceFile(DecipherDataFile(PlainBytes(ReferenceBytes(count)), context));
    WorkingDatabase db;
    db.Open();
    InsertSites(db, ManySites(count).Sites);
    std::vector<wxString> names;
    std::vector<wxString> stamps;
    for (auto& [name, stamp] : db.SitesForComparison()) {
        names.push_back(std::move(name));
        stamps.push_back(std::move(stamp));
    }
    for (auto _ : state) {
        const MergePlan plan = PlanMerge(names, stamps, file.Lists);
        benchmark::DoNotOptimize(plan.Steps.size());
    }
}
BENCHMARK(SyncPlan)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Times ApplyMerge alone. The plan is made again for each new database, untimed, because it has to
// describe the sites of the database it is applied to.
void SyncApply(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    const ReferenceFile file =
        ParseReferenceFile(DecipherDataFile(PlainBytes(ReferenceBytes(count)), context));
    const DataFileSnapshot local = ManySites(count);
    for (auto _ : state) {
        state.PauseTiming();
        WorkingDatabase db;
        db.Open();
        InsertSites(db, local.Sites);
        const MergePlan plan = PlanLocalMerge(db, file.Lists);
        state.ResumeTiming();
        benchmark::DoNotOptimize(ApplyMerge(db, file.Lists, plan).Applied);
        state.PauseTiming();
        db.Close();
        state.ResumeTiming();
    }
}
BENCHMARK(SyncApply)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// From the report's OK to the end of a synchronisation of 10,000 local and
// 10,000 reference sites: the save, then the one refill of the site list's
// content. The report deleted range(0) local-only sites before its OK.
void EndOfSync(benchmark::State& state)
{
    constexpr int Count = 10000;
    // Half of the 10,000 local names are missing from the reference, so an argument of 5000
    // deletes all the local-only sites and 0 deletes none.
    const auto deletions = static_cast<std::size_t>(state.range(0));
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    const ReferenceFile file =
        ParseReferenceFile(DecipherDataFile(PlainBytes(ReferenceBytes(Count)), context));
    const DataFileSnapshot local = ManySites(Count);
    // The temporary file only reserves a name; a folder takes its place and holds the saved file
    // of every iteration.
    const wxString folder = wxFileName::CreateTempFileName("clavorium-sync");
    wxRemoveFile(folder);
    wxFileName::Mkdir(folder);
    for (auto _ : state) {
        state.PauseTiming();
        WorkingDatabase db;
        db.Open();
        db.InsertParameters(local.Parameters);
        InsertLoginIds(db, {});
        InsertSites(db, local.Sites);
        const MergePlan plan = PlanLocalMerge(db, file.Lists);
        ApplyMerge(db, file.Lists, plan);
        // As the report deletes: one transaction per site.
        for (std::size_t i = 0; i < deletions && i < plan.LocalOnlySites.size(); ++i) {
            Transaction transaction(db);
            db.RemoveSite(plan.LocalOnlySites[i]);
            transaction.Commit();
        }
        DataSession session(folder + "/Clavorium.ini");
        session.StartNew();
        session.SetSaveLayout(DataFileLayout::Classic);  // the cipher is not what is measured
        SaveRequest request;
        request.SaveAllowed = true;
        // The request holds plain pointers, so the database and the session must outlive the save.
        request.Database = &db;
        request.Session = &session;
        state.ResumeTiming();

        benchmark::DoNotOptimize(WriteDataFile(request).Written());
        const SiteListContent list = BuildSiteList(db.SitesForList(), 20);
        benchmark::DoNotOptimize(list.Lines.size());

        state.PauseTiming();
        db.Close();
        state.ResumeTiming();
    }
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    state.counters["deleted"] = static_cast<double>(deletions);
}
BENCHMARK(EndOfSync)->Arg(0)->Arg(5000)->Unit(benchmark::kMillisecond);

// Registered while the program's statics are initialised, before main runs. The names must match
// the registered benchmarks, function name and argument. Each call is made only if the one before
// it returned true. For twice the sites, linear growth gives a ratio of 2.0 and quadratic growth
// 4.0, so 2.3 leaves linear growth a small margin.
const bool kRatios = AddBenchRatio("EndOfSync/5000", "EndOfSync/0", 1.2) &&
                     AddBenchRatio("Synchronise/10000", "LoadBehindThePrompt", 2.0) &&
                     AddBenchRatio("Synchronise/20000", "Synchronise/10000", 2.3);

}  // namespace
