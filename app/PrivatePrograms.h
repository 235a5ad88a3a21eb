#pragma once
// `scatterwright` only chooses the program that does the work and starts it in
// its place: the window program, or the command line's. Neither lies on PATH;
// both are in the program's private folder. So a run from the command line
// never loads Qt's GUI libraries or any X library, and --version loads no Qt
// at all.

#include "engine/system/ProgramPaths.h"

#include <string>

namespace scatterwright {

// Where the private program `name` lies for `scatterwright` at `executable`,
// as the build and the install lay them out.
std::string PrivateProgramFor(const std::string& executable, const std::string& name);

// The paths of this process, a private program: the catalogue tool lies
// beside `scatterwright`, not beside it.
ProgramPaths PrivateProgramPaths();

// Replaces this process with the private program `name`, with the same
// arguments. Returns only when it cannot be started, having said why; the
// result is then the exit status.
int StartPrivateProgram(const std::string& name, char** argv);

}  // namespace scatterwright
