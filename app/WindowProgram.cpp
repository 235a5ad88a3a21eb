/*
 * Derives the window program's path from that of the running executable and replaces the process
 * with it, while a second function maps the path the opposite way. Control comes back from execv
 * only on failure, so what follows it is the error path.
 */
#include "app/WindowProgram.h"

#include "engine/system/ProgramPaths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace scatterwright {

namespace {

std::string FolderOf(const std::string& executable)
{
    // Only the last slash counts: "/opt/bin/tool" gives "/opt/bin", and a bare "tool" gives the
    // current folder.
    const auto slash = executable.rfind('/');
    return slash == std::string::npos ? std::string(".") : executable.substr(0, slash);
}

}  // namespace

std::string WindowProgramFor(const std::string& executable)
{
    return FolderOf(executable) + "/" SCATTERWRIGHT_WINDOW_FROM_BIN "/scatterwright-window";
}

std::string CommandLineProgramFor(const std::string& executable)
{
    return FolderOf(executable) + "/" SCATTERWRIGHT_BIN_FROM_WINDOW "/scatterwright";
}

int StartWindowProgram(char** argv)
{
    const std::string executable = RunningExecutable();
    if (executable.empty()) {
        std::fprintf(stderr, "scatterwright: cannot find the window program: /proc/self/exe cannot be read\n");
        return EXIT_FAILURE;
    }
    const std::string program = WindowProgramFor(executable);
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "scatterwright: cannot start the window program %s: %s\n", program.c_str(),
                 std::strerror(errno));
    return EXIT_FAILURE;
}

}  // namespace scatterwright
