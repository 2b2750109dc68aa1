// Opening a data file from its password: classic against sealed, in time and
// in peak memory. The sealed layout's key derivation is meant to cost about
// 64 MiB and a noticeable moment, so that guessing passwords costs as much.
#include "DataSession.h"

#include <benchmark/benchmark.h>

#include <wx/ffile.h>

#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

DataFileSnapshot Sites(int count)
{
    DataFileSnapshot s;
    s.Parameters = {"FV1.11",      "1.634", "unlock-pw", "120", "15", "3",
                    "OuiAfficher", "11",    "NON",       "10",  "12"};
    for (int i = 0; i < count; ++i) {
        s.Sites.push_back({wxString::Format("Site%05d", i), "https://example.org/login",
                           "someone@example.org", "Pa55word-with-some-length",
                           "2026-01-01T10:00:00", "EmptyData", i % 50});
    }
    return s;
}

wxString WriteOnce(DataFileLayout layout)
{
    const wxString path = wxString::Format("/tmp/clavorium-unlock-bench-%d-%d.ini",
                                           static_cast<int>(getpid()), static_cast<int>(layout));
    DataSession session(path);
    session.StartNew();
    session.SetSaveLayout(layout);
    session.Write(Sites(1000));
    return path;
}

void Unlock(const wxString& path)
{
    DataSession session(path);
    if (session.Open() != SessionProblem::None ||
        session.Unlock("unlock-pw") != SessionProblem::None) {
        std::abort();
    }
    benchmark::DoNotOptimize(session.File().Sites.data());
}

// The peak resident memory of one unlock, in a child process of its own so
// that nothing else the benchmark did counts.
double PeakMiB(const wxString& path)
{
    const pid_t child = fork();
    if (child == 0) {
        Unlock(path);
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void UnlockDataFile(benchmark::State& state)
{
    const auto layout = static_cast<DataFileLayout>(state.range(0));
    const wxString path = WriteOnce(layout);
    for (auto _ : state) {
        Unlock(path);
    }
    state.counters["peak_MiB"] = PeakMiB(path);
    state.SetLabel(layout == DataFileLayout::Sealed ? "sealed" : "classic");
    wxRemoveFile(path);
}
BENCHMARK(UnlockDataFile)
    ->Arg(static_cast<int>(DataFileLayout::Classic))
    ->Arg(static_cast<int>(DataFileLayout::Sealed))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
