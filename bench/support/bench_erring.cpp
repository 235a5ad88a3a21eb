// Benchmarks that err, for the tests that a benchmark program which erred
// exits non-zero: one erring through FailBenchmark in one repetition among
// good ones, which an aggregates-only report hides, one through Google
// Benchmark's own SkipWithError, and one that does not err at all.

#include "bench/support/BenchmarkMain.h"

#include <benchmark/benchmark.h>

namespace {

void BM_Good(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(state.iterations());
}
BENCHMARK(BM_Good);

void BM_ErrsInTheSecondRepetition(benchmark::State& state)
{
    static int repetition = 0;
    const bool errs = ++repetition == 2;
    for (auto _ : state)
        if (errs) {
            scatterwright::FailBenchmark(state, "the second repetition erred");
            break;
        }
}
BENCHMARK(BM_ErrsInTheSecondRepetition);

void BM_SkipsWithError(benchmark::State& state) { state.SkipWithError("skipped with an error"); }
BENCHMARK(BM_SkipsWithError);

}  // namespace

int main(int argc, char** argv) { return scatterwright::RunBenchmarks(argc, argv); }
