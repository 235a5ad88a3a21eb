/*
 * Closes an owned descriptor once, and loops until a whole byte string has moved through one;
 * ReadAll leaves reading and retries to CopyInChunks.
 */
#include "engine/system/FileDescriptor.h"

#include "engine/system/ChunkedCopy.h"

#include <unistd.h>

#include <cerrno>

namespace scatterwright {

void OwnedFd::Reset()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // -1 means nothing is owned, so a second Reset closes nothing.
    m_fd = -1;
}

int ReadAll(int fd, std::string& text)
{
    // After a failed read, text keeps the pieces already appended.
    return CopyInChunks(fd, [&text](std::string_view piece) {
        text.append(piece);
        return true;
    });
}

int WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return 0;
}

}  // namespace scatterwright
