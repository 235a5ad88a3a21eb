#include "gui/mainwindow/FileExists.h"

#include "gui/shell/PathText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scatterwright {

bool FileExists(const QString& fileName)
{
    const std::string path = TextToPath(fileName);
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    // Non-blocking, so that a named pipe without a writer cannot hang the window.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    // Linux opens directories for reading too; they are not files to overwrite.
    const bool isFile = ::fstat(fd, &status) == 0 && !S_ISDIR(status.st_mode);
    ::close(fd);
    return isFile;
}

}  // namespace scatterwright
