// From Scatter > Preview to the picture on screen, beside a plain POV-Ray run
// of the same scene with the same options: the difference is what the
// preview adds (writing the scene, the folder, the worker thread, reading
// POV-Ray's progress, loading and painting the picture).
// Run: build/bench/preview/bench_preview --benchmark_min_time=5 --benchmark_repetitions=5
//        --benchmark_report_aggregates_only=true

#include "bench/support/BenchmarkMain.h"
#include "engine/placement/CopyPlan.h"
#include "engine/povray/PovrayCommand.h"
#include "engine/preview/PreviewScene.h"
#include "engine/system/TemporaryFolder.h"
#include "gui/preview/PreviewSession.h"
#include "gui/preview/frmPreview.h"
#include "bench/support/WindowBenchmarkMain.h"

#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

using namespace scatterwright;

extern char** environ;

namespace {

// A 50-copy scatter of rings over the shipped basic scene, as a user would first try it.
struct Scene {
    Scene()
    {
        std::string error;
        user.emplace(*TemporaryFolder::Make("scatterwright-bench-", error));
        std::FILE* ring = std::fopen(user->file("ring.inc").c_str(), "wb");
        std::fputs("#declare Ring = torus { 1, 0.25 }\r\n", ring);
        std::fclose(ring);
        paths.basicScene = SCATTERWRIGHT_DATA_DIR "/Basic.dat";
        settings.CreateMode = true;
        settings.SelectedFile = user->file("SCATWRT.POV");
        settings.IncludeFileName = "ring.inc";
        settings.ObjectName = "Ring";
        settings.Replications = 50;
        settings.RandomObjectColors = false;
        settings.ObjectColor = "Red";
    }
    SceneRun run = [](const ReplicationSettings& runSettings, const RunPaths& runPaths) {
        ClockReseededSource source;
        RunObserver quiet;
        return RunReplication(RunRequest(runSettings, {}, {}, runPaths).drawingFrom(source), quiet);
    };
    std::optional<TemporaryFolder> user;
    RunPaths paths;
    ReplicationSettings settings;
};

void BM_PlainPovray(benchmark::State& state)
{
    Scene scene;
    std::string error;
    auto folder = TemporaryFolder::Make("scatterwright-bench-", error);
    PreviewScene written;
    if (WritePreviewScene(scene.settings, scene.paths, scene.run, *folder, written)) {
        FailBenchmark(state, "the preview's scene could not be written");
        return;
    }
    // Started in the scene's folder, as the preview starts it: the folders to
    // search for include files are given relative to it.
    PovrayRender render;
    render.sceneFileName = written.sceneFileName;
    render.pictureFileName = "plain.png";
    render.libraryPaths = written.libraryPaths;
    const auto arguments = PovrayRenderCommand(render).arguments();
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&quiet, folder->path().c_str());
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0) {
            FailBenchmark(state, "povray could not be started");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            FailBenchmark(state, "povray failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
}
BENCHMARK(BM_PlainPovray)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewToPicture(benchmark::State& state)
{
    Scene scene;
    PreviewSession session(nullptr);
    for (auto _ : state) {
        QEventLoop loop;
        const auto ended = QObject::connect(&session, &PreviewSession::renderEnded, &loop, &QEventLoop::quit);
        session.start(scene.settings, scene.run, scene.paths);
        loop.exec();
        QObject::disconnect(ended);
        // On screen: painted, not only handed to the window.
        session.window()->repaint();
        if (session.window()->picture().isNull()) {
            FailBenchmark(state, "the preview showed no picture");
            break;
        }
    }
}
BENCHMARK(BM_PreviewToPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
