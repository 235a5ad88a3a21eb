#include "bench/support/BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace scatterwright {

namespace {

std::atomic<int> g_failures{0};

// The reporter --benchmark_format asks for, passing every report on and
// counting the runs that erred, however they came to err.
class ErrorCountingReporter final : public benchmark::BenchmarkReporter {
public:
    explicit ErrorCountingReporter(std::unique_ptr<benchmark::BenchmarkReporter> shown) : m_shown(std::move(shown)) {}

    bool ReportContext(const Context& context) override { return m_shown->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.error_occurred) {
                ++m_errors;
                std::fprintf(stderr, "%s: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
            }
        m_shown->ReportRuns(runs);
    }
    void Finalize() override { m_shown->Finalize(); }

    int errors() const { return m_errors; }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> m_shown;
    int m_errors = 0;
};

// The console's report, or JSON with --benchmark_format=json (the library's
// CSV report is on its way out, and the figures are read from the console's).
std::unique_ptr<benchmark::BenchmarkReporter> ReporterFor(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--benchmark_format=json") == 0)
            return std::make_unique<benchmark::JSONReporter>();
    return std::make_unique<benchmark::ConsoleReporter>(::isatty(STDOUT_FILENO)
                                                            ? benchmark::ConsoleReporter::OO_Color
                                                            : benchmark::ConsoleReporter::OO_None);
}

}  // namespace

void FailBenchmark(benchmark::State& state, std::string_view why)
{
    ++g_failures;
    state.SkipWithError(std::string(why).c_str());
}

int RunBenchmarks(int argc, char** argv)
{
    ErrorCountingReporter reporter(ReporterFor(argc, argv));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const std::size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (ran == 0) {
        std::fputs("no benchmark matched the filter\n", stderr);
        return 1;
    }
    if (reporter.errors() > 0 || g_failures > 0) {
        std::fputs("a benchmark erred: its figures measure nothing\n", stderr);
        return 1;
    }
    return 0;
}

}  // namespace scatterwright
