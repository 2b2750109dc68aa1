// clavorium-cli importing 10,000 entries of a KeePass file (KDBX 4) beside
// the same 10,000 sites as CSV, each less the import of an empty file of its
// kind: what is left is reading the entries, the key derivations and the
// process's own start taken away. Times are the child process's CPU time.
#include "BenchData.h"
#include "BenchRatios.h"
#include "Csv.h"
#include "Kdbx.h"

#include <benchmark/benchmark.h>
#include <wx/ffile.h>

#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kEntries = 10000;

void Write(const std::string& path, const std::string& bytes)
{
    wxFFile file(path, "wb");
    file.Write(bytes.data(), bytes.size());
}

std::string ClassicFile(const DataFileSnapshot& snapshot)
{
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    return std::string(EncipherDataFile(snapshot, context));
}

// The byte length goes along with the pointer, so the copy does not depend on a terminating null,
// and the buffer is a named local that outlives the read from it.
PlainBytes Utf8(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    return PlainBytes(bytes.data(), bytes.length());
}

// The same sites both ways: the CSV in the Chrome layout.
std::string Csv(const std::vector<SiteRecord>& sites)
{
    std::string csv = "name,url,username,password,note\n";
    for (const SiteRecord& s : sites) {
        // ManySites gives every odd site the note "EmptyData". It becomes an empty note here as it
        // does in KeePass, so both files carry the same content.
        csv += CsvLine({s.WebSite, s.SiteUrl, s.UserId, s.UserPassword,
                        s.AdditionalData == "EmptyData" ? wxString() : s.AdditionalData})
                   .utf8_str()
                   .data();
        csv += '\n';
    }
    return csv;
}

std::string KeePass(const std::vector<SiteRecord>& sites)
{
    Kdbx::Database database;
    for (const SiteRecord& s : sites) {
        Kdbx::Entry& e = database.Entries.emplace_back();
        e.Title = Utf8(s.WebSite);
        e.Url = Utf8(s.SiteUrl);
        e.UserName = Utf8(s.UserId);
        e.Password = Utf8(s.UserPassword);
        e.Notes = Utf8(s.AdditionalData == "EmptyData" ? wxString() : s.AdditionalData);
    }
    Kdbx::Credentials credentials;
    // Must equal the first line of the "both-passwords" file that Scene writes, or the KeePass
    // imports cannot open the file.
    credentials.Password = SecretBytes(std::string_view("kdbx password"));
    const PlainBytes file = Kdbx::Write(database, credentials);  // the export's own costs
    return std::string(file.data(), file.size());
}

struct Scene {
    Scene()
    {
        char pattern[] = "/tmp/clavorium-kdbx-bench-XXXXXX";
        // mkdtemp replaces the XXXXXX in place, which is why pattern is a writable array and not a
        // pointer to a literal.
        Folder = mkdtemp(pattern);
        Write(Folder + "/password", "application password\n");
        Write(Folder + "/both-passwords", "kdbx password\napplication password\n");
        const std::vector<SiteRecord> sites = ManySites(kEntries).Sites;
        Write(Folder + "/sites.csv", Csv(sites));
        Write(Folder + "/empty.csv", Csv({}));
        Write(Folder + "/sites.kdbx", KeePass(sites));
        Write(Folder + "/empty.kdbx", KeePass({}));
        // Kept in memory because Import writes it out afresh before each run.
        EmptyFile = ClassicFile(ManySites(0));
    }
    ~Scene()
    {
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }

    // The child's exit status and its CPU time in seconds.
    std::pair<int, double> Import(const std::string& file, const std::string& input) const
    {
        // Every import starts from a file without sites, not from the result of the run before.
        // The write happens in the parent, so it adds nothing to the child's CPU time.
        Write(Folder + "/Clavorium.ini", EmptyFile);
        const pid_t child = fork();
        if (child == 0) {
            const std::string in = Folder + "/" + input;
            if (!freopen(in.c_str(), "r", stdin) || !freopen("/dev/null", "w", stdout) ||
                !freopen("/dev/null", "w", stderr)) {
                // _exit and not exit: exit would run the static destructors in the child too, and
                // ~Scene would delete the folder the parent still uses.
                _exit(126);
            }
            const std::string data = Folder + "/Clavorium.ini";
            const std::string path = Folder + "/" + file;
            execl(CLAVORIUM_CLI, CLAVORIUM_CLI, "import", data.c_str(), path.c_str(),
                  static_cast<char*>(nullptr));
            // Reached only when execl fails, since on success it does not return.
            _exit(127);
        }
        int status = 0;
        struct rusage usage {};
        // wait4 gives the usage of this one child, where RUSAGE_CHILDREN would add up all those
        // waited for so far.
        wait4(child, &status, 0, &usage);
        // User plus system time: 0 s and 250000 µs of user with 0 s and 30000 µs of system time
        // give 0.28.
        const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 +
                           usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
        // A child ended by a signal has no exit status and gives -1, which Run treats as a failure
        // like any other non-zero value.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, cpu};
    }

    std::string Folder;
    std::string EmptyFile;
};

const Scene& TheScene()
{
    static const Scene scene;
    return scene;
}

void Run(benchmark::State& state, const char* file, const char* input)
{
    const Scene& scene = TheScene();
    for (auto _ : state) {
        const auto [exit, cpu] = scene.Import(file, input);
        if (exit != 0) {
            // RecordingReporter leaves out runs marked as errors, so if all repetitions of a
            // benchmark fail, its ratio is not printed.
            state.SkipWithError("the import failed");
        }
        // In seconds, as the library expects. UseManualTime reports it in place of the wall clock,
        // and so it reaches OwnTimes.
        state.SetIterationTime(cpu);
    }
}

void BM_KeePassImport10000Entries(benchmark::State& state)
{
    Run(state, "sites.kdbx", "both-passwords");
}
void BM_KeePassImportNoEntry(benchmark::State& state)
{
    Run(state, "empty.kdbx", "both-passwords");
}
void BM_CsvImport10000Rows(benchmark::State& state)
{
    Run(state, "sites.csv", "password");
}
void BM_CsvImportNoRow(benchmark::State& state)
{
    Run(state, "empty.csv", "password");
}
BENCHMARK(BM_KeePassImport10000Entries)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5);
BENCHMARK(BM_KeePassImportNoEntry)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5);
BENCHMARK(BM_CsvImport10000Rows)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5);
BENCHMARK(BM_CsvImportNoRow)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5);

// The names must match the reported ones exactly, suffixes included: with another Repetitions
// count above, main would not find them and would skip the ratio without a word. For example, 700
// and 200 ms over 600 and 200 ms give 500 / 400 = 1.25, within 1.5.
const bool kRatio = AddBenchRatioOfDifferences("BM_KeePassImport10000Entries/repeats:5/manual_time",
                                               "BM_KeePassImportNoEntry/repeats:5/manual_time",
                                               "BM_CsvImport10000Rows/repeats:5/manual_time",
                                               "BM_CsvImportNoRow/repeats:5/manual_time", 1.5);

}  // namespace
