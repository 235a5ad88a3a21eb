#include "app/RuntimeDirectory.h"

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace scatterwright {

namespace {

// What the XDG base directory rules ask of a runtime folder.
bool IsPrivateFolder(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid()
           && (status.st_mode & 0777) == 0700;
}

std::string UserName()
{
    if (const passwd* entry = ::getpwuid(::getuid()))
        return entry->pw_name;
    return std::to_string(::getuid());
}

}  // namespace

void ProvideRuntimeDirectory()
{
    const char* given = std::getenv("XDG_RUNTIME_DIR");
    if (given && *given)
        return;
    const std::string sessionFolder = "/run/user/" + std::to_string(::getuid());
    if (IsPrivateFolder(sessionFolder)) {
        ::setenv("XDG_RUNTIME_DIR", sessionFolder.c_str(), 1);
        return;
    }
    // The folder Qt itself falls back to; an existing one must pass the same test.
    const std::string fallback = "/tmp/runtime-" + UserName();
    ::mkdir(fallback.c_str(), 0700);
    if (IsPrivateFolder(fallback))
        ::setenv("XDG_RUNTIME_DIR", fallback.c_str(), 1);
}

}  // namespace scatterwright
