// What keeping copies apart costs: a 32767-copy run in a 1000 x 25 x 1000 box
// with and without Keep apart at D = 3, the copies drawn from one seed.
// Run: build/bench/bench_placement
#include "bench/support/BenchmarkMain.h"
#include "engine/placement/CopyPlan.h"
#include "engine/placement/PlacementOptions.h"
#include "engine/run/RandomSource.h"
#include "engine/run/ReplicationRun.h"
#include "gui/shell/FieldNames.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

using namespace scatterwright;
namespace fs = std::filesystem;

namespace {

const ColorTable kColors = {{"1", "Red"}, {"2", "MediumForestGreen"}, {"3", "SkyBlue"}, {"4", "Gold"}};

ReplicationSettings WideBox(const fs::path& file, bool randomSizes)
{
    ReplicationSettings s;
    s.SelectedFile = file.string();
    s.ObjectName = "Ring";
    s.Replications = 32767;
    s.RandomObjectSizes = randomSizes;
    s.MaxObjectSize = 2;
    s.AreaX2 = 1000;
    s.AreaZ2 = 1000;
    return s;
}

// range(0): the keep-apart distance, 0 for none; range(1): random sizes 1 to 2.
void BM_Run32767(benchmark::State& state)
{
    const fs::path path = fs::temp_directory_path() / ("placement-" + std::to_string(getpid()) + ".pov");
    const ReplicationSettings settings = WideBox(path, state.range(1) != 0);
    PlacementOptions placement;
    placement.seed = 1;
    placement.apart = static_cast<double>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(path);
        state.ResumeTiming();
        ClockReseededSource unused;
        RunObserver observer;
        if (const auto failure = RunReplication(RunRequest(settings, placement, kColors).drawingFrom(unused), observer))
            FailBenchmark(state, DescribeRun(*failure, WindowNamer(true)).c_str());
    }
    fs::remove(path);
}
BENCHMARK(BM_Run32767)
    ->ArgNames({"apart", "sizes"})
    ->Args({0, 0})
    ->Args({3, 0})
    ->Args({0, 1})
    ->Args({3, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return scatterwright::RunBenchmarks(argc, argv); }
