#pragma once
// The window lives in a program of its own, started in this process's place,
// so that a run from the command line never loads Qt's GUI libraries or any X
// library, and starts as fast as the catalogue tool.

#include <string>

namespace scatterwright {

// Where the window program lies for the program `executable`: installed
// beside it as the build and the install lay them out.
std::string WindowProgramFor(const std::string& executable);

// Where the command-line program lies for the window program `executable`,
// the folder whose catalogue tool the window starts.
std::string CommandLineProgramFor(const std::string& executable);

// Replaces this process with the window program, with the same arguments.
// Returns only when it cannot be started, having said why; the result is then
// the exit status.
int StartWindowProgram(char** argv);

}  // namespace scatterwright
