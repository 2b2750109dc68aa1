// The check-up of 10,000 sites, without the breach look-up, against a load of
// the same data file: decipher, parse and fill the working database.
#include "BenchData.h"
#include "BenchRatios.h"
#include "CheckUp.h"
#include "Loader.h"
#include "WorkingDatabase.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kSites = 10000;

BlowfishContext Cipher()
{
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    return context;
}

// Every tenth password shared, some weak, some sites on http:// and some old:
// the check-up finds what a real file gives it.
const DataFileSnapshot& Snapshot()
{
    static const DataFileSnapshot snapshot = [] {
        DataFileSnapshot s = ManySites(kSites);
        for (int i = 0; i < kSites; ++i) {
            SiteRecord& site = s.Sites[static_cast<std::size_t>(i)];
            if (i % 10 == 1) {
                site.UserPassword = s.Sites[static_cast<std::size_t>(i - 1)].UserPassword;
            }
            if (i % 50 == 0) {
                site.UserPassword = wxString::Format("summer%d", 2000 + i % 25);
            }
            if (i % 20 == 0) {
                site.SiteUrl.Replace("https://", "http://");
            }
            if (i % 3 == 0) {
                site.TimeStamp = "2019-05-01T08:00:00";
            }
        }
        return s;
    }();
    return snapshot;
}

const PlainBytes& FileBytes()
{
    static const PlainBytes bytes = EncipherDataFile(Snapshot(), Cipher());
    return bytes;
}

void LoadOfTheSameFile(benchmark::State& state)
{
    const BlowfishContext context = Cipher();
    FileBytes();
    for (auto _ : state) {
        const ParsedDataFile parsed = ParseDataFileText(DecipherDataFile(FileBytes(), context));
        WorkingDatabase db;
        db.Open();
        InsertLoginIds(db, parsed.Header);
        InsertSites(db, parsed.Sites);
        benchmark::DoNotOptimize(db.SiteCount());
    }
}
BENCHMARK(LoadOfTheSameFile)->Unit(benchmark::kMillisecond);

void CheckUpOfTenThousandSites(benchmark::State& state)
{
    const std::vector<SiteRecord>& sites = Snapshot().Sites;
    CheckUpOptions options;
    options.Now = "2026-12-15T12:00:00";
    for (auto _ : state) {
        const CheckUpReport report = CheckPasswords(SitesToCheck(sites), options);
        benchmark::DoNotOptimize(report.Findings.size());
    }
}
BENCHMARK(CheckUpOfTenThousandSites)->Unit(benchmark::kMillisecond);

// zxcvbn's estimate of each distinct password is most of it, some 20 microseconds
// each: the check-up runs when asked, behind its window, so a few loads' time is
// the budget (about 5 loads, a fifth of a second, measured).
const bool kCheckUpRatio = AddBenchRatio("CheckUpOfTenThousandSites", "LoadOfTheSameFile", 8.0);

}  // namespace
