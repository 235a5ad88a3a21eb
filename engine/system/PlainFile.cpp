#include "engine/system/PlainFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace scatterwright {

namespace {

std::string NotAPlainFile(mode_t mode)
{
    const char* kind = "a special file";
    if (S_ISDIR(mode))
        kind = "a directory";
    else if (S_ISFIFO(mode))
        kind = "a named pipe";
    else if (S_ISCHR(mode))
        kind = "a character device";
    else if (S_ISBLK(mode))
        kind = "a block device";
    else if (S_ISSOCK(mode))
        kind = "a socket";
    return std::string("it is ") + kind + ", not a plain file";
}

}  // namespace

PlainFile PlainFile::Open(const std::string& path, int flags, mode_t mode)
{
    PlainFile file;
    // O_NONBLOCK makes opening a pipe without a partner return at once; for the
    // regular files kept it changes nothing, so it stays set.
    OwnedFd opened(::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode));
    if (!opened.IsOpen()) {
        file.m_openError = errno;
        struct stat status {};
        // A pipe without a reader, opened for writing, or a socket: the open
        // itself fails, and only the name tells what it is.
        if (file.m_openError == ENXIO && ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
            file.m_openError = 0;
            file.m_reason = NotAPlainFile(status.st_mode);
        } else {
            file.m_reason = std::strerror(file.m_openError);
        }
        return file;
    }
    if (::fstat(opened.Get(), &file.m_status) != 0) {
        file.m_openError = errno;
        file.m_reason = std::strerror(file.m_openError);
        return file;
    }
    if (!S_ISREG(file.m_status.st_mode)) {
        file.m_reason = NotAPlainFile(file.m_status.st_mode);
        return file;
    }
    file.m_fd = std::move(opened);
    return file;
}

bool PlainFile::close()
{
    if (!m_fd.IsOpen())
        return true;
    if (::close(m_fd.Release()) != 0) {
        m_reason = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace scatterwright
