#include "engine/PlainFile.h"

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
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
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
    if (::fstat(fd, &file.m_status) != 0) {
        file.m_openError = errno;
        file.m_reason = std::strerror(file.m_openError);
        ::close(fd);
        return file;
    }
    if (!S_ISREG(file.m_status.st_mode)) {
        file.m_reason = NotAPlainFile(file.m_status.st_mode);
        ::close(fd);
        return file;
    }
    file.m_fd = fd;
    return file;
}

PlainFile::PlainFile(PlainFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_status(other.m_status), m_openError(other.m_openError),
      m_reason(std::move(other.m_reason))
{
}

PlainFile& PlainFile::operator=(PlainFile&& other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_status = other.m_status;
        m_openError = other.m_openError;
        m_reason = std::move(other.m_reason);
    }
    return *this;
}

PlainFile::~PlainFile() { close(); }

bool PlainFile::close()
{
    if (m_fd < 0)
        return true;
    const int result = ::close(std::exchange(m_fd, -1));
    if (result != 0) {
        m_reason = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace scatterwright
