// What a child process costs: starting and reaping one that does nothing, the
// shipped colour catalogue read through the lister, and 64 MiB of standard
// output, the lister's limit, taken through the pipe.
// Run: build/bench/bench_child_process
#include "bench/support/BenchmarkMain.h"
#include "engine/system/ChildProcess.h"
#include "engine/catalogue/ColorCatalogue.h"

#include <benchmark/benchmark.h>

using namespace scatterwright;

namespace {

void BM_StartAndReap(benchmark::State& state)
{
    ChildCommand command;
    command.argv = {"/bin/true"};
    for (auto _ : state) {
        const ChildOutcome outcome = RunChildProcess(command);
        if (!outcome.ExitedWith(0))
            FailBenchmark(state, "/bin/true did not exit with 0");
    }
}
BENCHMARK(BM_StartAndReap)->Unit(benchmark::kMicrosecond);

void BM_LoadShippedCatalogue(benchmark::State& state)
{
    std::size_t names = 0;
    for (auto _ : state) {
        const LoadedCatalogue loaded =
            LoadColorCatalogue(SCATTERWRIGHT_COLORS_TOOL, SCATTERWRIGHT_DATA_DIR "/Colors.mdb");
        if (loaded.error)
            FailBenchmark(state, loaded.error->c_str());
        names = loaded.table.size();
    }
    state.counters["names"] = static_cast<double>(names);
}
BENCHMARK(BM_LoadShippedCatalogue)->Unit(benchmark::kMillisecond);

void BM_OutputThroughThePipe(benchmark::State& state)
{
    constexpr std::size_t kBytes = std::size_t{64} << 20;
    ChildCommand command;
    command.argv = {"head", "-c", std::to_string(kBytes), "/dev/zero"};
    command.limits.mostOutputBytes = kBytes;
    for (auto _ : state) {
        const ChildOutcome outcome = RunChildProcess(command);
        if (!outcome.ExitedWith(0) || outcome.output.size() != kBytes)
            FailBenchmark(state, "the output did not arrive whole");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_OutputThroughThePipe)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return scatterwright::RunBenchmarks(argc, argv); }
