// Reading and writing a data file of 10,000 sites, against the cipher alone
// over the same bytes. The targets: a read into the database and a write from
// it within 3 times the cipher's time. The "ThroughTheWrapper" runs do the same
// bulk work through wxSQLite3's wxString interface, for comparison.
#include "BenchData.h"
#include "BenchRatios.h"
#include "Loader.h"
#include "SiteListModel.h"
#include "WorkingDatabase.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kSites = 10000;

const PlainBytes& FileBytes()
{
    static const PlainBytes bytes = [] {
        BlowfishContext context;
        BlowfishInit(context, 0, 0);
        return EncipherDataFile(ManySites(kSites), context);
    }();
    return bytes;
}

BlowfishContext Cipher()
{
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    return context;
}

// What a load does before the password prompt: decipher, parse, fill the database.
void LoadFile(WorkingDatabase& db, const BlowfishContext& context)
{
    const ParsedDataFile parsed = ParseDataFileText(DecipherDataFile(FileBytes(), context));
    db.Open();
    InsertLoginIds(db, parsed.Header);
    InsertSites(db, parsed.Sites);
}

// The bulk insert and the saving read as wxSQLite3's own calls would do them.
void InsertSitesThroughTheWrapper(WorkingDatabase& db, const std::vector<SiteRecord>& sites)
{
    Transaction transaction(db);
    wxSQLite3Statement statement = db.Connection().PrepareStatement(
        "INSERT INTO Sites (WebSite, SiteUrl, UserId, UserPassword, TimeStamp, AdditionalData, "
        "AccessCount) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    for (const auto& s : sites) {
        if (s.WebSite.empty()) {
            continue;
        }
        statement.Reset();
        int index = 1;
        for (const wxString* value : {&s.WebSite, &s.SiteUrl, &s.UserId, &s.UserPassword,
                                      &s.TimeStamp, &s.AdditionalData}) {
            statement.Bind(index++, *value);
        }
        statement.Bind(index, wxString::Format("%ld", s.AccessCount));
        statement.ExecuteUpdate();
    }
    transaction.Commit();
}

DataFileSnapshot SnapshotThroughTheWrapper(WorkingDatabase& db)
{
    DataFileSnapshot s;
    s.Parameters = *db.ReadParameters();
    s.LoginIds = db.LoginIds();
    auto rows = db.Connection().ExecuteQuery("SELECT * FROM Sites ORDER BY WebSite");
    while (rows.NextRow()) {
        s.Sites.push_back({rows.GetAsString(0), rows.GetAsString(1), rows.GetAsString(2),
                           rows.GetAsString(3), rows.GetAsString(4), rows.GetAsString(5),
                           ParseDecimal(rows.GetAsString(6))});
    }
    return s;
}

void CipherOverFile(benchmark::State& state)
{
    const BlowfishContext context = Cipher();
    PlainBytes bytes = FileBytes();
    for (auto _ : state) {
        BlowfishDecipherBuffer(context, reinterpret_cast<unsigned char*>(bytes.data()),
                               bytes.size());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(CipherOverFile)->Unit(benchmark::kMillisecond);

// Decipher and parse only: the file's own share of a load.
void ParseFile(benchmark::State& state)
{
    const BlowfishContext context = Cipher();
    for (auto _ : state) {
        const ParsedDataFile parsed = ParseDataFileText(DecipherDataFile(FileBytes(), context));
        benchmark::DoNotOptimize(parsed.Sites.size());
    }
}
BENCHMARK(ParseFile)->Unit(benchmark::kMillisecond);

// Encode and encipher a snapshot already read: the file's own share of a save.
void EncodeFile(benchmark::State& state)
{
    const BlowfishContext context = Cipher();
    const DataFileSnapshot snapshot = ManySites(kSites);
    for (auto _ : state) {
        const PlainBytes bytes = EncipherDataFile(snapshot, context);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(EncodeFile)->Unit(benchmark::kMillisecond);

// Decipher, parse and fill the working database.
void ReadFileIntoDatabase(benchmark::State& state)
{
    const BlowfishContext context = Cipher();
    for (auto _ : state) {
        WorkingDatabase db;
        LoadFile(db, context);
        benchmark::DoNotOptimize(db.SiteCount());
    }
}
BENCHMARK(ReadFileIntoDatabase)->Unit(benchmark::kMillisecond);

void ReadFileIntoDatabaseThroughTheWrapper(benchmark::State& state)
{
    const BlowfishContext context = Cipher();
    for (auto _ : state) {
        WorkingDatabase db;
        const ParsedDataFile parsed = ParseDataFileText(DecipherDataFile(FileBytes(), context));
        db.Open();
        InsertLoginIds(db, parsed.Header);
        InsertSitesThroughTheWrapper(db, parsed.Sites);
        benchmark::DoNotOptimize(db.SiteCount());
    }
}
BENCHMARK(ReadFileIntoDatabaseThroughTheWrapper)->Unit(benchmark::kMillisecond);

// The loader's work behind the password prompt: the above plus the site
// list's content.
void LoadBehindThePrompt(benchmark::State& state)
{
    const BlowfishContext context = Cipher();
    for (auto _ : state) {
        WorkingDatabase db;
        LoadFile(db, context);
        db.DropNamelessSites();
        const SiteListContent list = BuildSiteList(db.SitesForList(), 20);
        benchmark::DoNotOptimize(list.Lines.size());
    }
}
BENCHMARK(LoadBehindThePrompt)->Unit(benchmark::kMillisecond);

// Snapshot the database and encipher it (the writer without the disk).
void WriteDatabaseToFileBytes(benchmark::State& state)
{
    const BlowfishContext context = Cipher();
    WorkingDatabase db;
    LoadFile(db, context);
    db.InsertParameters(ManySites(0).Parameters);
    for (auto _ : state) {
        const PlainBytes bytes = EncipherDataFile(db.Snapshot(), context);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(WriteDatabaseToFileBytes)->Unit(benchmark::kMillisecond);

void WriteDatabaseToFileBytesThroughTheWrapper(benchmark::State& state)
{
    const BlowfishContext context = Cipher();
    WorkingDatabase db;
    LoadFile(db, context);
    db.InsertParameters(ManySites(0).Parameters);
    for (auto _ : state) {
        const PlainBytes bytes = EncipherDataFile(SnapshotThroughTheWrapper(db), context);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(WriteDatabaseToFileBytesThroughTheWrapper)->Unit(benchmark::kMillisecond);

// The data work of one refill of the site list.
void RefillData(benchmark::State& state)
{
    WorkingDatabase db;
    LoadFile(db, Cipher());
    for (auto _ : state) {
        const SiteListContent list = BuildSiteList(db.SitesForList(), 20);
        benchmark::DoNotOptimize(list.Lines.size());
    }
}
BENCHMARK(RefillData)->Unit(benchmark::kMillisecond);

}  // namespace

// The file's reading and writing through the working database against the cipher
// alone, and the load behind the prompt against the reading.
const bool kFileRatios = AddBenchRatio("ReadFileIntoDatabase", "CipherOverFile", 3.0) &&
                         AddBenchRatio("WriteDatabaseToFileBytes", "CipherOverFile", 3.0) &&
                         AddBenchRatio("LoadBehindThePrompt", "ReadFileIntoDatabase", 2.0);
