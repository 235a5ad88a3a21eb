#pragma once
// The main() every benchmark program shares, which fails when a benchmark
// could not measure what it was written for: a figure from a run that erred
// is no figure, and its smoke test must not pass.

#include <string_view>

namespace benchmark {
class State;
}

namespace scatterwright {

// Ends the benchmark with an error, as State::SkipWithError does, and makes
// the program's exit status 1 whatever the reports show: with
// --benchmark_report_aggregates_only an erring repetition among good ones
// would be reported by no one.
void FailBenchmark(benchmark::State& state, std::string_view why);

// Runs the benchmarks the command line chooses, reported in the format it
// chooses. Returns 0, or 1 when a benchmark erred, none matched the filter
// or an argument is unknown.
int RunBenchmarks(int argc, char** argv);

}  // namespace scatterwright
