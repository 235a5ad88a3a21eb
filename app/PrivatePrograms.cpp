/*
 * Locates programs by a path relative to the running executable and hands the process over to one
 * of them. One helper steps from the public folder to the private one, the other steps back, each
 * by a relative part fixed at compile time.
 */
#include "app/PrivatePrograms.h"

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
    // "/usr/bin/tool" gives "/usr/bin" and "tool" gives "."; "/tool" gives an empty string, which
    // the callers' "/" turns back into the root.
    const auto slash = executable.rfind('/');
    return slash == std::string::npos ? std::string(".") : executable.substr(0, slash);
}

// Where `scatterwright` lies for the private program at `executable`.
std::string CommandLineProgramFor(const std::string& executable)
{
    return FolderOf(executable) + "/" SCATTERWRIGHT_BIN_FROM_PRIVATE "/scatterwright";
}

}  // namespace

std::string PrivateProgramFor(const std::string& executable, const std::string& name)
{
    return FolderOf(executable) + "/" SCATTERWRIGHT_PRIVATE_FROM_BIN "/" + name;
}

ProgramPaths PrivateProgramPaths()
{
    const std::string executable = RunningExecutable();
    return executable.empty() ? ProgramPaths{} : ProgramPathsBeside(CommandLineProgramFor(executable));
}

int StartPrivateProgram(const std::string& name, char** argv)
{
    const std::string executable = RunningExecutable();
    if (executable.empty()) {
        std::fprintf(stderr, "scatterwright: cannot find %s: /proc/self/exe cannot be read\n", name.c_str());
        return EXIT_FAILURE;
    }
    // argv is passed on as it came, so argv[0] keeps its old value instead of this path.
    const std::string program = PrivateProgramFor(executable, name);
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "scatterwright: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return EXIT_FAILURE;
}

}  // namespace scatterwright
