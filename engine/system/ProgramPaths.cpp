/*
 * Derives the lister's path from the folder of the running executable, which Linux offers as the
 * link /proc/self/exe.
 */
#include "engine/system/ProgramPaths.h"

#include <limits.h>
#include <unistd.h>

namespace scatterwright {

ProgramPaths ProgramPathsBeside(const std::string& executable)
{
    ProgramPaths paths;
    const auto slash = executable.rfind('/');
    // The slash is kept: /opt/bin/app puts /opt/bin/ before the lister's name.
    if (slash != std::string::npos)
        paths.lister = executable.substr(0, slash + 1) + paths.lister;
    return paths;
}

std::string RunningExecutable()
{
    char executable[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", executable, sizeof executable);
    // readlink cuts silently, so a result that fills the buffer may be incomplete and counts as
    // unreadable.
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof executable)
        return {};
    return std::string(executable, static_cast<std::size_t>(length));
}

ProgramPaths FindProgramPaths()
{
    const std::string executable = RunningExecutable();
    return executable.empty() ? ProgramPaths{} : ProgramPathsBeside(executable);
}

}  // namespace scatterwright
