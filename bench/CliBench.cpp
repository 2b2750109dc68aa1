// clavorium-cli on 10,000 sites, as a process: an import of 10,000 CSV rows
// into a data file beside an export of the same number of sites; the import
// of a browser's 100,000 rows into a sealed file, its time and its peak
// memory beside those of an import of no row; and ls and show of a sealed
// file of 100,000 sites beside what opening it cannot do without.
#include "BenchData.h"
#include "Csv.h"
#include "DataSession.h"

#include <benchmark/benchmark.h>
#include <wx/ffile.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int kRows = 10000;
constexpr int kBrowserRows = 100000;

void Write(const std::string& path, const std::string& bytes)
{
    wxFFile file(path, "wb");
    file.Write(bytes.data(), bytes.size());
}

std::string DataFile(int sites)
{
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    return std::string(EncipherDataFile(ManySites(sites), context));
}

// Field lengths as a browser's export has them.
std::string ChromeCsv(int rows)
{
    std::string csv = "name,url,username,password,note\n";
    for (int i = 0; i < rows; ++i) {
        csv += CsvLine({wxString::Format("shop%05d.example", i),
                        wxString::Format("https://www.shop%05d.example/account/login", i),
                        wxString::Format("user%02d@example.org", i % 20),
                        wxString::Format("Zq8!pW3x-%05d-mN2r", i),
                        i % 3 == 0 ? wxString("Customer number 12345, ask for the manager, "
                                              "invoices monthly")
                                   : wxString()})
                   .utf8_str()
                   .data();
        csv += '\n';
    }
    return csv;
}

// The program measured: the one built beside, or CLAVORIUM_BENCH_CLI, to
// compare another build in the same run.
const char* Cli()
{
    const char* other = std::getenv("CLAVORIUM_BENCH_CLI");
    return other != nullptr ? other : CLAVORIUM_CLI;
}

struct Scene {
    Scene()
    {
        char pattern[] = "/tmp/clavorium-cli-bench-XXXXXX";
        Folder = mkdtemp(pattern);
        Write(Folder + "/password", "application password\n");
        Write(Folder + "/sites.csv", ChromeCsv(kRows));
        Write(Folder + "/browser.csv", ChromeCsv(kBrowserRows));
        Write(Folder + "/header.csv", ChromeCsv(0));
        EmptyFile = DataFile(0);
        FullFile = DataFile(kRows);
        Write(Folder + "/full.ini", FullFile);
        // Sealed under the password given: its key derivation is part of the run.
        DataSession sealed(Folder + "/Clavorium.ini");
        sealed.StartNew();
        sealed.Write(ManySites(0));
        std::ifstream file(Folder + "/Clavorium.ini", std::ios::binary);
        EmptySealedFile.assign(std::istreambuf_iterator<char>(file), {});
    }
    ~Scene()
    {
        std::error_code ignored;  // a folder left in /tmp harms nothing
        std::filesystem::remove_all(Folder, ignored);
    }

    int Run(const std::string& arguments) const
    {
        return std::system(
            (std::string(Cli()) + " " + arguments + " < '" + Folder + "/password' > /dev/null 2>&1")
                .c_str());
    }

    // Runs clavorium-cli ARGUMENTS... directly, so that its own peak memory can
    // be read; gives the exit status and the peak resident size in KiB.
    std::pair<int, long> RunMeasured(const std::vector<std::string>& arguments) const
    {
        const pid_t child = fork();
        if (child == 0) {
            const int input = open((Folder + "/password").c_str(), O_RDONLY);
            const int nothing = open("/dev/null", O_WRONLY);
            dup2(input, 0);
            dup2(nothing, 1);
            dup2(nothing, 2);
            std::vector<char*> argv = {const_cast<char*>(Cli())};
            for (const auto& argument : arguments) {
                argv.push_back(const_cast<char*>(argument.c_str()));
            }
            argv.push_back(nullptr);
            execv(Cli(), argv.data());
            _exit(127);
        }
        int status = 0;
        struct rusage usage {};
        wait4(child, &status, 0, &usage);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
    }

    std::string Folder;
    std::string EmptyFile;
    std::string EmptySealedFile;
    std::string FullFile;
};

const Scene& TheScene()
{
    static const Scene scene;
    return scene;
}

void BM_CliImport10000Rows(benchmark::State& state)
{
    const Scene& scene = TheScene();
    for (auto _ : state) {
        state.PauseTiming();
        Write(scene.Folder + "/Clavorium.ini", scene.EmptyFile);
        state.ResumeTiming();
        if (scene.Run("import '" + scene.Folder + "/Clavorium.ini' '" + scene.Folder +
                      "/sites.csv'") != 0) {
            state.SkipWithError("the import failed");
        }
    }
}
BENCHMARK(BM_CliImport10000Rows)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peak resident size of an import of csv into an empty sealed data file,
// in KiB, the largest of state's runs.
long ImportIntoSealed(benchmark::State& state, const std::string& csv)
{
    const Scene& scene = TheScene();
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Write(scene.Folder + "/Clavorium.ini", scene.EmptySealedFile);
        state.ResumeTiming();
        const auto [exit, kib] =
            scene.RunMeasured({"import", scene.Folder + "/Clavorium.ini", scene.Folder + csv});
        if (exit != 0) {
            state.SkipWithError("the import failed");
        }
        peak = std::max(peak, kib);
    }
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
    return peak;
}

long& EmptyImportPeak()
{
    static long peak = 0;
    return peak;
}

// The program itself, its key derivation included: the header row only.
void BM_CliImportNoRowSealed(benchmark::State& state)
{
    EmptyImportPeak() = ImportIntoSealed(state, "/header.csv");
}
BENCHMARK(BM_CliImportNoRowSealed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A browser's export of 100,000 logins into an empty sealed data file; per
// row, the memory above the import of no row (run just before).
void BM_CliImport100000ChromeRows(benchmark::State& state)
{
    const long peak = ImportIntoSealed(state, "/browser.csv");
    state.counters["bytes_per_row"] =
        static_cast<double>(peak - EmptyImportPeak()) * 1024.0 / kBrowserRows;
}
BENCHMARK(BM_CliImport100000ChromeRows)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// A sealed file of 100,000 sites, written once.
const std::string& LongSealedFile()
{
    static const std::string path = [] {
        const std::string file = TheScene().Folder + "/long-sealed.ini";
        DataFileSnapshot sites = ManySites(100000);
        sites.Parameters.ApplicationPassword = "application password";
        DataSession session(file);
        session.StartNew();
        session.Write(sites);
        return file;
    }();
    return path;
}

double& SealedFloorMs()
{
    static double ms = 0;
    return ms;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// What reading a long sealed file cannot do without: one key derivation,
// reading the file and deciphering it; the best of the runs.
void BM_SealedFloor100000Sites(benchmark::State& state)
{
    const std::string& path = LongSealedFile();
    double best = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        DataSession session(path);
        if (session.Open() != SessionProblem::None ||
            session.UnlockKeepingText("application password") != SessionProblem::None) {
            state.SkipWithError("the file did not open");
        }
        benchmark::DoNotOptimize(session.KeptText().data());
        const double ms = MillisecondsSince(start);
        best = best == 0 ? ms : std::min(best, ms);
    }
    SealedFloorMs() = best;
}
BENCHMARK(BM_SealedFloor100000Sites)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A command on the long sealed file as a process, against the floor measured
// just before: the best of the runs over it (aim: 2.5 or less).
void OnLongSealedFile(benchmark::State& state, const std::string& command)
{
    const Scene& scene = TheScene();
    double best = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (scene.Run(command + " '" + LongSealedFile() + "'" +
                      (command == "show" ? " 'Website 0050000'" : "")) != 0) {
            state.SkipWithError("the command failed");
        }
        const double ms = MillisecondsSince(start);
        best = best == 0 ? ms : std::min(best, ms);
    }
    if (SealedFloorMs() > 0) {
        state.counters["over_floor"] = best / SealedFloorMs();
    }
}

void BM_CliListSealed100000Sites(benchmark::State& state)
{
    OnLongSealedFile(state, "ls");
}
BENCHMARK(BM_CliListSealed100000Sites)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CliShowSealed100000Sites(benchmark::State& state)
{
    OnLongSealedFile(state, "show");
}
BENCHMARK(BM_CliShowSealed100000Sites)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CliExport10000Sites(benchmark::State& state)
{
    const Scene& scene = TheScene();
    for (auto _ : state) {
        if (scene.Run("export '" + scene.Folder + "/full.ini'") != 0) {
            state.SkipWithError("the export failed");
        }
    }
}
BENCHMARK(BM_CliExport10000Sites)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
