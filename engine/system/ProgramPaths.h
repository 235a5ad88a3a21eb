#pragma once
// Where the program finds the programs it starts and the data files it reads.
// Every path is kept as the bytes the file system gave, up to the open that uses it.

#include <string>

namespace scatterwright {

struct ProgramPaths {
    // The colour catalogue's reader, installed beside the program.
    std::string lister = "scatterwright-colors";
    // Started by name, so that it is looked up on PATH.
    std::string povray = "povray";
    // In the working folder.
    std::string catalogue = "Colors.mdb";
    std::string basicScene = "Basic.dat";
};

// The paths of the program whose executable is at `executable`: the lister in
// the same folder, the rest as ProgramPaths gives them.
ProgramPaths ProgramPathsBeside(const std::string& executable);

// The file the kernel started this process from; empty where it cannot be read.
std::string RunningExecutable();

// The paths of this process, from the executable the kernel started, so that
// no application object is needed. Where that cannot be read, the lister is
// started by name and looked up on PATH. The program works them out once, at
// start, for every mode.
ProgramPaths FindProgramPaths();

}  // namespace scatterwright
