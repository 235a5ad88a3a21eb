// What standing copies on an object costs: a seeded run of 60 and of 32767
// rocks on a height_field terrain, every copy's place traced by POV-Ray in
// the run's starts of it; and the same numbers of moss tufts over every side
// of a rock, each where one of POV-Ray's random lines crossed its surface.
// The ratio of each pair is the figure to watch.
// Run: build/bench/bench_stand_on_object --benchmark_enable_random_interleaving=true
//      --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include "bench/support/BenchmarkMain.h"
#include "engine/placement/CopyPlan.h"
#include "engine/placement/PlacementOptions.h"
#include "engine/run/RandomSource.h"
#include "engine/run/ReplicationRun.h"
#include "engine/run/RunError.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace scatterwright;
namespace fs = std::filesystem;

namespace {

const ColorTable kColors = {{"1", "Red"}, {"2", "MediumForestGreen"}, {"3", "SkyBlue"}, {"4", "Gold"}};

// A folder of the benchmark's own with the scene's files, entered while it runs.
class TerrainFolder final {
public:
    TerrainFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "scatterwright-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_folder = pattern;
        m_before = fs::current_path();
        fs::current_path(m_folder);
        std::ofstream("Basic.dat", std::ios::binary) << "#version 3.7;\r\n";
        std::ofstream("terrain.inc", std::ios::binary)
            << "#declare Rock = blob { threshold 0.5 sphere { 0, 1, 1 } sphere { <0.6, 0.3, 0>, 0.8, 1 } }\n"
               "#declare Boulder = blob { threshold 0.5 sphere { 0, 1, 1 } sphere { <0.6, 0.3, 0>, 0.8, 1 }\n"
               "  sphere { <-0.3, -0.2, 0.5>, 0.7, 1 } scale 5 }\n"
               "#declare Tuft = cone { 0, 0.05, <0, 0.2, 0>, 0 }\n"
               "#declare Land = height_field { function 256, 256 { 0.5 + 0.3 * sin(x * 9) * cos(y * 7) }\n"
               "  smooth scale <1000, 40, 1000> }\n";
    }
    ~TerrainFolder()
    {
        fs::current_path(m_before);
        fs::remove_all(m_folder);
    }
    TerrainFolder(const TerrainFolder&) = delete;
    TerrainFolder& operator=(const TerrainFolder&) = delete;

private:
    fs::path m_folder;
    fs::path m_before;
};

// Each iteration one whole run into a scene file made afresh.
void RunEveryIteration(benchmark::State& state, const ReplicationSettings& settings, const PlacementOptions& placement)
{
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(settings.SelectedFile);
        state.ResumeTiming();
        ClockReseededSource unused;
        RunObserver observer;
        if (const auto failure = RunReplication(RunRequest(settings, placement, kColors).drawingFrom(unused), observer))
            FailBenchmark(state,
                DescribeRun(*failure, [](RunField field) { return std::to_string(static_cast<int>(field)); }).c_str());
    }
}

// range(0): the number of copies.
void BM_StandOnObject(benchmark::State& state)
{
    const TerrainFolder folder;
    ReplicationSettings settings;
    settings.CreateMode = true;
    settings.SelectedFile = "scene.pov";
    settings.IncludeFileName = "terrain.inc";
    settings.ObjectName = "Rock";
    settings.Replications = static_cast<std::int16_t>(state.range(0));
    settings.MaxObjectSize = 2;
    settings.AreaX2 = 1000;
    settings.AreaZ2 = 1000;
    PlacementOptions placement;
    placement.seed = 1;
    placement.turn = {false, true, false};
    placement.on = "Land";
    RunEveryIteration(state, settings, placement);
}
BENCHMARK(BM_StandOnObject)->ArgName("copies")->Arg(60)->Arg(32767)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): the number of copies.
void BM_CoverObject(benchmark::State& state)
{
    const TerrainFolder folder;
    ReplicationSettings settings;
    settings.CreateMode = true;
    settings.SelectedFile = "scene.pov";
    settings.IncludeFileName = "terrain.inc";
    settings.ObjectName = "Tuft";
    settings.Replications = static_cast<std::int16_t>(state.range(0));
    settings.MaxObjectSize = 2;
    settings.AreaX1 = settings.AreaY1 = settings.AreaZ1 = -10;
    settings.AreaX2 = settings.AreaY2 = settings.AreaZ2 = 10;
    PlacementOptions placement;
    placement.seed = 1;
    placement.turn = {false, true, false};
    placement.on = "Boulder";
    placement.overEverySide = true;
    placement.align = kOverAlign;
    placement.maxSlope = kOverMaxSlope;
    RunEveryIteration(state, settings, placement);
}
BENCHMARK(BM_CoverObject)->ArgName("copies")->Arg(60)->Arg(32767)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return scatterwright::RunBenchmarks(argc, argv); }
