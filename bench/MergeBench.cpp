// Another computer's save merged into an open copy, as the window does when
// the file changes under it: 10,000 sites on each side, 5,000 of them
// changed there. Compared with loading one such file.
#include "BenchData.h"
#include "BenchRatios.h"
#include "DataSession.h"
#include "Loader.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace {

// Builds two enciphered files from the same sites, then times a load of one and a merge of the
// other into a database already filled from the first. The merge goes through snapshots: the
// database's own and the parsed file's are merged, and the result replaces the database's content.
// Filling and closing the database are kept off the merge's clock.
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
    // Indexes 0, 2, up to 9998 give the 5,000 changed sites; each keeps our version entry and
    // gains a second one, an hour later.
    for (std::size_t i = 0; i < s.Sites.size(); i += 2) {
        s.Sites[i].UserPassword += "-there";
        s.Sites[i].Version += " 0b0b0b0b=2026-12-01T09:00:00.000Z";
    }
    return s;
}

// Enciphers once per slot and ignores the snapshot after that, so a slot must stand for the same
// content at each call: 0 for ours, shared by both benchmarks, and 1 for theirs.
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

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The window's path: the file found changed, read and opened as a session,
// merged with a snapshot of the working database, and the result taken in.
void MergeAnotherComputersFile(benchmark::State& state)
{
    const std::string& ours = FileBytes(Ours(), 0);
    const std::string& theirs = FileBytes(Theirs(), 1);
    char pattern[] = "/tmp/clavorium-merge-bench-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string path = folder + "/Clavorium.ini";
    const std::vector<wxString> passwords{"application password"};
    std::size_t changed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WriteBytes(path, ours);
        std::optional<DataSession> session(std::in_place, wxString::FromUTF8(path));
        session->Open();
        session->Unlock(passwords.front());
        WorkingDatabase db;
        db.Open();
        InsertLoginIds(db, session->File().Header);
        InsertRecords(db, session->File());
        session->RememberWhatWasRead();
        session->ReleaseContent();
        WriteBytes(path, theirs);
        state.ResumeTiming();

        if (session->ChangedOnDisk()) {
            const DataFileSnapshot mine = db.Snapshot();
            const DataSession::ChangeCheck check = session->MergeChanges(mine, passwords, false);
            if (check.Status != DataSession::ChangeCheck::Result::Merged) {
                state.SkipWithError("the other computer's file was not merged");
                break;
            }
            db.Replace(check.Merged);
            changed = check.Summary.Changed;
        }

        state.PauseTiming();
        db.Close();
        session.reset();
        state.ResumeTiming();
    }
    std::error_code ignored;  // a folder left in /tmp harms nothing
    std::filesystem::remove_all(folder, ignored);
    state.counters["changed"] = static_cast<double>(changed);
}
BENCHMARK(MergeAnotherComputersFile)->Unit(benchmark::kMillisecond);

// The names must match the registered benchmarks exactly, or main skips the ratio without a
// message. A load of 100 ms allows the merge 150 ms.
const bool kRatio = AddBenchRatio("MergeAnotherComputersFile", "LoadOneFile", 1.5);

}  // namespace
