#include "bench/support/WindowBenchmarkMain.h"

#include "bench/support/BenchmarkMain.h"
#include "tests/support/VirtualDisplay.h"

#include <QApplication>

#include <cstdio>
#include <optional>

namespace scatterwright {

int RunWindowBenchmarks(int argc, char** argv)
{
    // The display is up before the application connects to it.
    std::optional<VirtualDisplay> display;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        display.emplace();
        if (!display->problem().isEmpty()) {
            std::fprintf(stderr, "no X server of its own: %s\n", qPrintable(display->problem()));
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", display->display().toLatin1());
    }
    const QApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}

}  // namespace scatterwright
