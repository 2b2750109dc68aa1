// clavorium-cli on 10,000 sites, as a process: an import of 10,000 CSV rows
// into a data file beside an export of the same number of sites.
#include "BenchData.h"
#include "Csv.h"

#include <benchmark/benchmark.h>
#include <wx/ffile.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr int kRows = 10000;

void Write(const std::string& path, const std::string& bytes)
{
    wxFFile file(path, "wb");
    file.Write(bytes.data(), bytes.size());
}

std::string DataFile(int sites)
{
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    return EncipherDataFile(ManySites(sites), context);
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

struct Scene {
    Scene()
    {
        char pattern[] = "/tmp/clavorium-cli-bench-XXXXXX";
        Folder = mkdtemp(pattern);
        Write(Folder + "/password", "application password\n");
        Write(Folder + "/sites.csv", ChromeCsv(kRows));
        EmptyFile = DataFile(0);
        FullFile = DataFile(kRows);
        Write(Folder + "/full.ini", FullFile);
    }
    ~Scene() { std::system(("rm -rf '" + Folder + "'").c_str()); }

    int Run(const std::string& arguments) const
    {
        return std::system((std::string(CLAVORIUM_CLI) + " " + arguments + " < '" + Folder +
                            "/password' > /dev/null 2>&1")
                               .c_str());
    }

    std::string Folder;
    std::string EmptyFile;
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
