#pragma once
// Opening the program's window, or saying in one line that there is no display for it.

#include <functional>

namespace scatterwright {

// Makes the QApplication, then runs `windows` in it and returns its result.
// Where no display can be reached, it prints one line that says so and how to
// make a run without a window instead, and the process ends with status 1.
int RunWindow(int& argc, char** argv, const std::function<int()>& windows);

}  // namespace scatterwright
