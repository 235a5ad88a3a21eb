#pragma once
// Opening the files the program reads and writes so that a named pipe, a
// device or a socket put in their place is refused at once: the open never
// waits for the other end of a pipe, and no read meets a file without an end.

#include "engine/system/FileDescriptor.h"

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace scatterwright {

class PlainFile final {
public:
    // Opens path with the open(2) flags given, adding O_NONBLOCK and
    // O_CLOEXEC, and keeps it only when fstat finds a regular file.
    static PlainFile Open(const std::string& path, int flags, mode_t mode = 0666);

    PlainFile(PlainFile&& other) noexcept = default;
    PlainFile& operator=(PlainFile&& other) noexcept = default;
    PlainFile(const PlainFile&) = delete;
    PlainFile& operator=(const PlainFile&) = delete;
    ~PlainFile() = default;

    bool isOpen() const { return m_fd.IsOpen(); }
    int descriptor() const { return m_fd.Get(); }
    // What fstat said right after the open.
    const struct stat& status() const { return m_status; }
    // Why the file is not open: the system's error number, or 0 when the open
    // succeeded but the file is not a regular one.
    int openError() const { return m_openError; }
    // The reason for the user: "No such file or directory", or "it is a named
    // pipe, not a plain file".
    const std::string& reason() const { return m_reason; }

    // Closes the file; false with reason() set when the system reports an error.
    bool close();

private:
    PlainFile() = default;

    OwnedFd m_fd;
    struct stat m_status {};
    int m_openError = 0;
    std::string m_reason;
};

}  // namespace scatterwright
