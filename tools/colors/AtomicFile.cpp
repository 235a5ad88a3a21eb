#include "tools/colors/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/system/DurableFile.h"
#include "engine/system/FileDescriptor.h"
#include "tools/colors/ToolError.h"

namespace scatterwright {
namespace {

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

void WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    if (const int error =
            ReplaceFileDurably(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}))
        throw ToolError("cannot write \"" + path + "\": " + Reason(error));
}

std::string ReadWholeFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw ToolError("cannot read \"" + path + "\": " + Reason(errno));
    struct stat status {};
    // Opening a directory for reading succeeds, so the type is checked here.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw ToolError("cannot read \"" + path + "\": it is not a file");
    }
    std::string text;
    const int error = ReadAll(fd, text);
    ::close(fd);
    if (error != 0)
        throw ToolError("cannot read \"" + path + "\": " + Reason(error));
    return text;
}

}  // namespace scatterwright
