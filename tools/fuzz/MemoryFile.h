#pragma once
// The fuzzing input as a file in memory, so that the lister reads it through
// the same file path as in the program rather than through libmdb's
// in-memory mode, which lacks the file mode's bounds checks.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/system/FileDescriptor.h"

class MemoryFile final {
public:
    MemoryFile(const std::uint8_t* data, std::size_t size) : m_fd(::memfd_create("catalogue", MFD_CLOEXEC))
    {
        if (m_fd < 0 || scatterwright::WriteAll(m_fd, {reinterpret_cast<const char*>(data), size}) != 0)
            std::abort();
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    ~MemoryFile() { ::close(m_fd); }

    std::string Path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

private:
    int m_fd;
};
