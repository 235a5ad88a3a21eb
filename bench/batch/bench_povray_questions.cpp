// What asking POV-Ray costs a whole command-line run: 4000 copies kept away
// from a house, against the same run standing its copies on the floor, which
// asks POV-Ray once and no more. The target is BM_Avoid <= 1.3 x BM_OneStart.
// BM_MixApartAuto runs --mix A:1,B:1,C:1 --apart auto and reports how many
// times it started POV-Ray, which must be once.
// Run: build/bench/batch/bench_povray_questions --benchmark_enable_random_interleaving=true
//      --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include "bench/support/BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
const std::string kData = SCATTERWRIGHT_DATA_DIR;

// A folder of the benchmark's own with the scene's files and a POV-Ray that
// counts its starts before the real one.
class YardFolder final {
public:
    YardFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "scatterwright-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_folder = pattern;
        std::ofstream(m_folder / "yard.inc", std::ios::binary)
            << "#declare Ring = torus { 1, 0.25 }\n"
               "#declare Crate = box { <-0.5, 0, -0.3>, <0.7, 0.4, 0.3> }\n"
               "#declare Rock = sphere { <0.2, 0.1, 0>, 0.6 }\n"
               "#declare House = box { <100, -5, 100>, <300, 8, 250> }\n";
        fs::create_directory(m_folder / "tools");
        std::ofstream(m_folder / "tools" / "povray", std::ios::binary)
            << "#!/bin/sh\necho started >> '" << (m_folder / "starts.txt").string()
            << "'\nexec /usr/bin/povray \"$@\"\n";
        fs::permissions(m_folder / "tools" / "povray", fs::perms::owner_all);
    }
    ~YardFolder() { fs::remove_all(m_folder); }
    YardFolder(const YardFolder&) = delete;
    YardFolder& operator=(const YardFolder&) = delete;

    // Runs the program here with the counting POV-Ray first on PATH; false unless it exits with 0.
    bool run(std::vector<std::string> options) const
    {
        fs::remove(m_folder / "s.pov");
        std::vector<std::string> words = {kProgram, "--create", (m_folder / "s.pov").string(), "--include",
                                          "yard.inc", "--area", "0,0,0,1000,0,1000", "--turn", "y", "--seed", "5",
                                          "--basic", kData + "/Basic.dat", "--color", "Red", "--no-cache"};
        words.insert(words.end(), options.begin(), options.end());
        std::vector<std::string> environment = {"PATH=" + (m_folder / "tools").string() + ":/usr/bin:/bin"};
        for (char** entry = environ; *entry; ++entry)
            if (!std::string(*entry).starts_with("PATH="))
                environment.emplace_back(*entry);
        std::vector<char*> argv, envp;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, m_folder.c_str());
        pid_t child = 0;
        const bool started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!started)
            return false;
        int status = 0;
        while (waitpid(child, &status, 0) < 0)
            if (errno != EINTR)
                return false;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::size_t starts() const
    {
        std::ifstream file(m_folder / "starts.txt");
        return static_cast<std::size_t>(
            std::count(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>(), '\n'));
    }
    void forgetStarts() const { fs::remove(m_folder / "starts.txt"); }

private:
    fs::path m_folder;
};

void Measure(benchmark::State& state, const std::vector<std::string>& options)
{
    const YardFolder yard;
    for (auto _ : state) {
        state.PauseTiming();
        yard.forgetStarts();
        state.ResumeTiming();
        if (!yard.run(options)) {
            FailBenchmark(state, "the run failed");
            break;
        }
        if (yard.starts() != 1) {
            FailBenchmark(state, "the run did not start POV-Ray exactly once");
            break;
        }
        state.counters["povray_starts"] = static_cast<double>(yard.starts());
    }
}

void BM_OneStart(benchmark::State& state) { Measure(state, {"--object", "Ring", "--copies", "4000", "--on-floor"}); }
BENCHMARK(BM_OneStart)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Avoid(benchmark::State& state)
{
    Measure(state, {"--object", "Ring", "--copies", "4000", "--avoid", "House", "--avoid-margin", "2"});
}
BENCHMARK(BM_Avoid)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MixApartAuto(benchmark::State& state)
{
    Measure(state, {"--mix", "Ring:1,Crate:1,Rock:1", "--apart", "auto", "--copies", "400"});
}
BENCHMARK(BM_MixApartAuto)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return scatterwright::RunBenchmarks(argc, argv); }
