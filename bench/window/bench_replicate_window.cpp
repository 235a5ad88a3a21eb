// A 32767-copy replication started with the main window's Replicate button,
// beside the engine's run of the same settings and the cost of repainting
// the progress label alone. By default the window is shown on a real X server,
// an Xvfb with openbox of the benchmark's own; QT_QPA_PLATFORM chooses another
// platform (offscreen, or xcb on the DISPLAY already set).
// Run: build/bench/window/bench_replicate_window

#include "engine/catalogue/ColorCatalogue.h"
#include "engine/placement/CopyPlan.h"
#include "engine/system/ProgramPaths.h"
#include "gui/shell/MessageBox.h"
#include "engine/run/ReplicationRun.h"
#include "engine/run/ReplicationSettings.h"
#include "gui/mainwindow/frmMain.h"
#include "engine/run/modCommon.h"
#include "bench/support/BenchmarkMain.h"
#include "bench/support/WindowBenchmarkMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

using namespace scatterwright;

namespace {

constexpr int kCopies = 32767;

struct Scratch {
    QTemporaryDir folder;
    std::string scene() const { return folder.filePath(QStringLiteral("bench.pov")).toStdString(); }
};

// Every switch on, Append mode: what the window's controls hold in the window run.
ReplicationForm Form(const std::string& scene)
{
    ReplicationForm form;
    form.SelectedFile = scene;
    form.ObjectName = "Ring";
    form.Replications = std::to_string(kCopies);
    form.Texture = "  finish { phong 1 }";
    return form;
}

void FillWindow(frmMain& window, const ReplicationForm& form)
{
    window.findChild<QLineEdit*>(QStringLiteral("SelectedFile"))->setText(QString::fromStdString(form.SelectedFile));
    window.findChild<QLineEdit*>(QStringLiteral("ObjectName"))->setText(QString::fromStdString(form.ObjectName));
    window.findChild<QLineEdit*>(QStringLiteral("Replications"))->setText(QString::fromStdString(form.Replications));
    window.findChild<QPlainTextEdit*>(QStringLiteral("Texture"))->setPlainText(QString::fromStdString(form.Texture));
}

// The shipped catalogue and its lister, from the build tree, as the window finds them beside it when installed.
ProgramPaths BuiltPaths()
{
    ProgramPaths paths;
    paths.lister = SCATTERWRIGHT_COLORS_TOOL;
    paths.catalogue = SCATTERWRIGHT_DATA_DIR "/Colors.mdb";
    paths.basicScene = SCATTERWRIGHT_DATA_DIR "/Basic.dat";
    return paths;
}

// Both runs draw their random colours from the shipped catalogue, read through the lister as the window reads it.
void BM_ReplicateEngineOnly(benchmark::State& state)
{
    const Scratch scratch;
    const ProgramPaths paths = BuiltPaths();
    const LoadedCatalogue catalogue = LoadUsableColorCatalogue(paths.lister, paths.catalogue);
    if (catalogue.error) {
        FailBenchmark(state, *catalogue.error);
        return;
    }
    ClockReseededSource source;
    RunObserver quiet;
    ReplicationSettings settings;
    if (ReadSettings(Form(scratch.scene()), settings)) {
        FailBenchmark(state, "settings rejected");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(scratch.scene().c_str());
        state.ResumeTiming();
        if (RunReplication(RunRequest(settings, {}, catalogue.table).drawingFrom(source), quiet))
            FailBenchmark(state, "run failed");
    }
    state.counters["copies"] = kCopies;
}

void BM_ReplicateThroughWindow(benchmark::State& state)
{
    const Scratch scratch;
    MsgBoxSeam::activate();
    frmMain window(BuiltPaths());
    if (!window.Form_Load()) {
        FailBenchmark(state, "the window could not read the catalogue");
        MsgBoxSeam::deactivate();
        return;
    }
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        FailBenchmark(state, "window not shown");
        return;
    }
    FillWindow(window, Form(scratch.scene()));
    auto* replicate = window.findChild<QPushButton*>(QStringLiteral("cmdReplicate"));
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(scratch.scene().c_str());
        state.ResumeTiming();
        replicate->click();
    }
    // Every run must have ended with the completion message and nothing else.
    for (const ShownMessage& message : MsgBoxSeam::shown()) {
        if (message.title != QLatin1String("Status"))
            FailBenchmark(state, qPrintable(message.text));
    }
    MsgBoxSeam::deactivate();
    state.counters["copies"] = kCopies;
    state.SetLabel(QGuiApplication::platformName().toStdString());
}

// What the window adds per copy at the least: a new number in a small label, painted at once.
void BM_RepaintProgressLabel(benchmark::State& state)
{
    frmMain window(FindProgramPaths());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        FailBenchmark(state, "window not shown");
        return;
    }
    auto* number = window.findChild<QLabel*>(QStringLiteral("ObjectNo"));
    number->show();
    for (auto _ : state) {
        for (int copy = 1; copy <= kCopies; ++copy) {
            number->setText(QString::number(copy));
            number->repaint();
        }
    }
    state.counters["copies"] = kCopies;
    state.SetLabel(QGuiApplication::platformName().toStdString());
}

}  // namespace

BENCHMARK(BM_ReplicateEngineOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplicateThroughWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintProgressLabel)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
