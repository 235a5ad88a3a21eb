#pragma once
// The main() of a benchmark that shows windows: on an Xvfb with openbox of its
// own unless QT_QPA_PLATFORM chooses a platform, under a QApplication.

namespace scatterwright {

// Starts the display (if none is chosen), the application and Google
// Benchmark with the command line; the exit status for main() to return.
int RunWindowBenchmarks(int argc, char** argv);

}  // namespace scatterwright
