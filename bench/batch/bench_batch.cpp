// What a batch run costs as a whole process, beside its two parts measured
// inside one process: the engine's 32767-copy run and the catalogue read
// through its child; beside the scene's own bytes copied and synced by dd, its
// limit; and a floor run kept apart by its measured size whose measurement the
// cache on disk holds, beside the same run kept apart by a distance given,
// which needs no POV-Ray. Every process keeps its cache in a folder of the
// benchmark's own, filled before the timing.
// Run: build/bench/batch/bench_batch --benchmark_enable_random_interleaving=true
//        --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include "bench/support/BenchmarkMain.h"
#include "engine/placement/CopyPlan.h"
#include "engine/catalogue/ColorCatalogue.h"
#include "engine/placement/PlacementOptions.h"
#include "engine/run/ReplicationRun.h"
#include "engine/run/ReplicationSettings.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace scatterwright;
namespace fs = std::filesystem;

namespace {

const std::string kProgram = SCATTERWRIGHT_PROGRAM;
const std::string kLister = SCATTERWRIGHT_COLORS_TOOL;
const std::string kCatalogue = SCATTERWRIGHT_DATA_DIR "/Colors.mdb";
const std::string kBasicScene = SCATTERWRIGHT_DATA_DIR "/Basic.dat";

fs::path ScratchFile(const char* name)
{
    return fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()) + ".pov");
}

// The values of the run, once as the command line gives them and once as the
// form the window's boxes would hold: random colours, rotations and sizes.
std::vector<std::string> BatchArguments(const fs::path& scene)
{
    return {
        kProgram, "--create",  scene.string(),         "--include",   "ring.inc", "--object", "Ring",     "--copies",
        "32767",  "--texture", "  finish { phong 1 }", "--catalogue", kCatalogue, "--basic",  kBasicScene};
}

ReplicationForm BatchForm(const fs::path& scene)
{
    ReplicationForm form;
    form.CreateMode = true;
    form.SelectedFile = scene.string();
    form.IncludeFileName = "ring.inc";
    form.ObjectName = "Ring";
    form.Replications = "32767";
    form.Texture = "  finish { phong 1 }";
    return form;
}

// The folder every process of the benchmark keeps its cache in, empty at
// first and removed at the benchmark's end.
struct BenchmarkCache {
    BenchmarkCache() : path(fs::temp_directory_path() / ("batch-cache-" + std::to_string(getpid())))
    {
        fs::remove_all(path);
        ::setenv("XDG_CACHE_HOME", path.c_str(), 1);
    }
    ~BenchmarkCache() { fs::remove_all(path); }
    fs::path path;
};

void UseBenchmarkCache() { static const BenchmarkCache cache; }

// Runs the program as a child and waits for it; false unless it exits with 0.
bool RunProgram(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A folder of the benchmark's own with the include file: the command line
// refuses an include file it cannot find beside the scene.
struct RunFolder {
    explicit RunFolder(const char* name) : path(fs::temp_directory_path() / (name + std::to_string(getpid())))
    {
        UseBenchmarkCache();
        fs::create_directory(path);
        std::ofstream(path / "ring.inc") << "#declare Ring = torus { 1, 0.2 }\n";
    }
    ~RunFolder() { fs::remove_all(path); }
    fs::path path;
};

// Runs the program on arguments once to fill the cache and then in every
// iteration, its scene removed before each.
void TimeRuns(benchmark::State& state, const fs::path& scene, const std::vector<std::string>& arguments)
{
    fs::remove(scene);
    if (!RunProgram(arguments)) {
        FailBenchmark(state, "the batch run failed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(scene);
        state.ResumeTiming();
        if (!RunProgram(arguments))
            FailBenchmark(state, "the batch run failed");
    }
}

void BM_BatchProcess(benchmark::State& state)
{
    const RunFolder folder("batch-");
    const fs::path scene = folder.path / "batch.pov";
    TimeRuns(state, scene, BatchArguments(scene));
}
BENCHMARK(BM_BatchProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// The limit of a run: `dd if=SCENE of=COPY bs=64k conv=fdatasync` of the scene the batch run writes.
void BM_DdSyncedCopy(benchmark::State& state)
{
    const RunFolder folder("batch-dd-");
    const fs::path scene = folder.path / "batch.pov";
    const fs::path copy = folder.path / "copy.pov";
    if (!RunProgram(BatchArguments(scene))) {
        FailBenchmark(state, "the batch run failed");
        return;
    }
    const std::vector<std::string> dd{"/bin/dd", "if=" + scene.string(), "of=" + copy.string(), "bs=64k",
                                      "conv=fdatasync", "status=none"};
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(copy);
        state.ResumeTiming();
        if (!RunProgram(dd))
            FailBenchmark(state, "dd failed");
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(scene));
}
BENCHMARK(BM_DdSyncedCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// 32767 rings upright and of one size in a 1000 x 1000 box, kept apart by
// `apart`, and standing on its floor when asked.
std::vector<std::string> KeptApartArguments(const fs::path& scene, const char* apart, bool onFloor)
{
    std::vector<std::string> arguments = BatchArguments(scene);
    arguments.insert(arguments.end(),
                     {"--turn", "y", "--no-random-sizes", "--apart", apart, "--area", "0,0,0,1000,25,1000"});
    if (onFloor)
        arguments.push_back("--on-floor");
    return arguments;
}

// A second `--apart auto --on-floor` run with nothing changed: the measurement is the cache's, and no POV-Ray starts.
void BM_MeasuredFloorRunAgain(benchmark::State& state)
{
    const RunFolder folder("batch-floor-");
    const fs::path scene = folder.path / "floor.pov";
    TimeRuns(state, scene, KeptApartArguments(scene, "auto", true));
}
BENCHMARK(BM_MeasuredFloorRunAgain)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same run with --apart 3, which asks POV-Ray nothing.
void BM_GivenApartRun(benchmark::State& state)
{
    const RunFolder folder("batch-apart-");
    const fs::path scene = folder.path / "apart.pov";
    TimeRuns(state, scene, KeptApartArguments(scene, "3", false));
}
BENCHMARK(BM_GivenApartRun)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EngineRun(benchmark::State& state)
{
    const fs::path scene = ScratchFile("engine");
    ReplicationSettings settings;
    const LoadedCatalogue catalogue = LoadColorCatalogue(kLister, kCatalogue);
    if (catalogue.error || ReadSettings(BatchForm(scene), settings)) {
        FailBenchmark(state, "no settings or no catalogue");
        return;
    }
    RunPaths paths;
    paths.basicScene = kBasicScene;
    // The placement options at their defaults, as the batch run hands them in.
    const PlacementOptions placement;
    ClockReseededSource source;
    RunObserver quiet;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(scene);
        state.ResumeTiming();
        if (RunReplication(RunRequest(settings, placement, catalogue.table, paths).drawingFrom(source), quiet))
            FailBenchmark(state, "the run failed");
    }
    fs::remove(scene);
}
BENCHMARK(BM_EngineRun)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CatalogueRead(benchmark::State& state)
{
    for (auto _ : state)
        if (LoadColorCatalogue(kLister, kCatalogue).error)
            FailBenchmark(state, "the catalogue could not be read");
}
BENCHMARK(BM_CatalogueRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program started and ended with nothing to do but print its version.
void BM_ProgramStartUp(benchmark::State& state)
{
    const std::vector<std::string> arguments{kProgram, "--version"};
    const int quiet = open("/dev/null", O_WRONLY);
    const int saved = dup(STDOUT_FILENO);
    dup2(quiet, STDOUT_FILENO);
    for (auto _ : state)
        if (!RunProgram(arguments))
            FailBenchmark(state, "the program did not start");
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(quiet);
}
BENCHMARK(BM_ProgramStartUp)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return scatterwright::RunBenchmarks(argc, argv); }
