// The engine's speed: one object block, a whole 32767-copy run to a file, and
// a baseline that writes the same number of bytes to the same kind of file in
// large chunks; and the memory a Create run takes for a large basic scene text.
// Run: build/bench/bench_engine
#include "bench/support/BenchmarkMain.h"
#include "engine/placement/CopyPlan.h"
#include "engine/run/ObjectBlock.h"
#include "engine/run/ReplicationRun.h"
#include "engine/run/SceneFile.h"
#include "engine/run/RandomSource.h"
#include "engine/run/modCommon.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

using namespace scatterwright;
namespace fs = std::filesystem;

namespace {

fs::path ScratchFile(const char* name)
{
    return fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()) + ".pov");
}

ReplicationSettings AllSwitchesOn(std::int16_t copies, const fs::path& file)
{
    ReplicationSettings s;
    s.SelectedFile = file.string();
    s.ObjectName = "Ring";
    s.Replications = copies;
    s.Texture = "  finish { phong 1 }";
    return s;
}

const ColorTable kCatalogue = {{"1", "Red"}, {"2", "MediumForestGreen"}, {"3", "SkyBlue"}, {"4", "Gold"}};

// A whole run with the program's own random source, reporting nothing.
std::optional<RunError> Run(const ReplicationSettings& settings, const RunPaths& paths = {})
{
    ClockReseededSource source;
    RunObserver quiet;
    return RunReplication(RunRequest(settings, {}, kCatalogue, paths).drawingFrom(source), quiet);
}

long PeakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_WriteObjectBlock(benchmark::State& state)
{
    const fs::path path = ScratchFile("block");
    const ReplicationSettings settings = AllSwitchesOn(1, path);
    ClockReseededSource source;
    SceneFile file;
    file.open(path.string());
    std::int64_t blocks = 0;
    for (auto _ : state) {
        const CopyValues values = DrawCopy(source, settings, kCatalogue);
        WriteObjectBlock(file, settings, 1234, values, CopyPose::Of(values, settings, {}));
        // Keep the file small: the block's drawing and formatting are what is
        // measured here, and a file put back writes nothing.
        if (++blocks % 200 == 0) {
            state.PauseTiming();
            file.rollBack();
            file.open(path.string());
            state.ResumeTiming();
        }
    }
    file.close();
    fs::remove(path);
}
BENCHMARK(BM_WriteObjectBlock);

void BM_Run(benchmark::State& state)
{
    const fs::path path = ScratchFile("run");
    const auto copies = static_cast<std::int16_t>(state.range(0));
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(path);
        state.ResumeTiming();
        if (Run(AllSwitchesOn(copies, path)))
            FailBenchmark(state, "run failed");
        state.PauseTiming();
        bytes = fs::file_size(path);
        state.ResumeTiming();
    }
    fs::remove(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
    state.counters["file_bytes"] = static_cast<double>(bytes);
    state.counters["peak_rss_kib"] = static_cast<double>(PeakResidentKiB());
}
BENCHMARK(BM_Run)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond);

// A Create run whose Basic.dat holds range(0) MiB. Its peak resident size is
// read best on its own: build/bench/bench_engine --benchmark_filter=BM_CreateWithLargeBasicScene
void BM_CreateWithLargeBasicScene(benchmark::State& state)
{
    const fs::path basicScene = ScratchFile("basic");
    {
        const std::string line(1023, 'x');
        std::FILE* file = std::fopen(basicScene.c_str(), "wb");
        for (std::int64_t kib = 0; kib < state.range(0) * 1024; ++kib)
            std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
    const fs::path path = ScratchFile("large");
    ReplicationSettings settings = AllSwitchesOn(10, path);
    settings.CreateMode = true;
    RunPaths paths;
    paths.basicScene = basicScene.string();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(path);
        state.ResumeTiming();
        if (Run(settings, paths))
            FailBenchmark(state, "run failed");
    }
    fs::remove(path);
    fs::remove(basicScene);
    state.SetBytesProcessed(state.range(0) * 1024 * 1024 * static_cast<std::int64_t>(state.iterations()));
    state.counters["peak_rss_kib"] = static_cast<double>(PeakResidentKiB());
}
BENCHMARK(BM_CreateWithLargeBasicScene)->Arg(100)->Unit(benchmark::kMillisecond);

// The same number of bytes as a 32767-copy run, written in 64 KiB chunks; with
// sync, put on the disk before the close, as a run does with its scene.
void ChunkedWrite(benchmark::State& state, bool sync)
{
    const fs::path sample = ScratchFile("sample");
    Run(AllSwitchesOn(32767, sample));
    const std::uintmax_t total = fs::file_size(sample);
    fs::remove(sample);

    const fs::path path = ScratchFile("baseline");
    const std::string chunk(1 << 16, 'x');
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(path);
        state.ResumeTiming();
        std::FILE* file = std::fopen(path.c_str(), "ab");
        std::setvbuf(file, nullptr, _IONBF, 0);
        for (std::uintmax_t written = 0; written < total; written += chunk.size())
            std::fwrite(chunk.data(), 1, std::min<std::uintmax_t>(chunk.size(), total - written), file);
        if (sync && ::fdatasync(::fileno(file)) != 0)
            FailBenchmark(state, "fdatasync failed");
        std::fclose(file);
    }
    fs::remove(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(total * state.iterations()));
}

void BM_BaselineChunkedWrite(benchmark::State& state) { ChunkedWrite(state, false); }
BENCHMARK(BM_BaselineChunkedWrite)->Unit(benchmark::kMillisecond);

void BM_BaselineChunkedWriteSynced(benchmark::State& state) { ChunkedWrite(state, true); }
BENCHMARK(BM_BaselineChunkedWriteSynced)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return scatterwright::RunBenchmarks(argc, argv); }
