// What a batch run costs as a whole process, beside its two parts measured
// inside one process: the engine's 32767-copy run and the catalogue read
// through its child. The difference is the program's start-up; the target is
// BM_BatchProcess <= BM_EngineRun + BM_CatalogueRead + 50 ms.
// Run: build/bench/batch/bench_batch
#include "bench/support/BenchmarkMain.h"
#include "engine/placement/CopyPlan.h"
#include "engine/catalogue/ColorCatalogue.h"
#include "engine/placement/PlacementOptions.h"
#include "engine/run/ReplicationRun.h"
#include "engine/run/ReplicationSettings.h"

#include <benchmark/benchmark.h>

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

void BM_BatchProcess(benchmark::State& state)
{
    // The command line refuses an include file it cannot find beside the scene.
    const fs::path folder = fs::temp_directory_path() / ("batch-" + std::to_string(getpid()));
    fs::create_directory(folder);
    std::ofstream(folder / "ring.inc") << "#declare Ring = torus { 1, 0.2 }\n";
    const fs::path scene = folder / "batch.pov";
    const std::vector<std::string> arguments = BatchArguments(scene);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(scene);
        state.ResumeTiming();
        if (!RunProgram(arguments))
            FailBenchmark(state, "the batch run failed");
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_BatchProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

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
