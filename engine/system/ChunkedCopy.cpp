/*
 * Loops read() over one stack buffer and hands each piece to a callback as a view that holds only
 * until the next read.
 */
#include "engine/system/ChunkedCopy.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <unistd.h>

namespace scatterwright {

int CopyInChunks(int fd, const ChunkSink& take, std::optional<off_t> most)
{
    std::array<char, std::size_t{1} << 16> chunk{};
    // A negative left means no limit and is never counted down. With full reads, a limit of 100000
    // asks for 65536, then 34464, then ends at 0.
    for (off_t left = most.value_or(-1); left != 0;) {
        const std::size_t wanted =
            left < 0 ? chunk.size() : static_cast<std::size_t>(std::min<off_t>(left, chunk.size()));
        const ssize_t n = ::read(fd, chunk.data(), wanted);
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (!take(std::string_view(chunk.data(), static_cast<std::size_t>(n))))
            return 0;
        if (left > 0)
            left -= n;
    }
    return 0;
}

}  // namespace scatterwright
