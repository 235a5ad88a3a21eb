// Loaded with LD_PRELOAD into the program under test, it plays the system
// failing or slow for the files in one folder (SCENE_IO_SHIM_FOLDER), as a
// network file system or a full quota does:
//   SCENE_IO_SHIM_WRITE_DELAY_MS  each write() waits this long first
//   SCENE_IO_SHIM_FAIL_WRITE_FROM the n-th write() and every later one
//                                 report EIO, from whichever thread
//   SCENE_IO_SHIM_FAIL_CLOSE      close() closes, then reports EIO
//   SCENE_IO_SHIM_FAIL_SYNC       fdatasync() and fsync() report EIO
// Only descriptors open for writing on regular files in the folder are
// touched; the folder's name must end in a slash.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool InTheFolder(int fd)
{
    const char* folder = std::getenv("SCENE_IO_SHIM_FOLDER");
    if (!folder || !*folder)
        return false;
    const int flags = ::fcntl(fd, F_GETFL);
    struct stat status {};
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    return length > 0 && std::string(target, static_cast<std::size_t>(length)).rfind(folder, 0) == 0;
}

bool Asked(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value && std::strcmp(value, "0") != 0;
}

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t n)
{
    static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    if (const char* delay = std::getenv("SCENE_IO_SHIM_WRITE_DELAY_MS"); delay && InTheFolder(fd)) {
        const long ms = std::atol(delay);
        const timespec pause{ms / 1000, (ms % 1000) * 1000000};
        ::nanosleep(&pause, nullptr);
    }
    static std::atomic<long> writes{0};
    if (const char* from = std::getenv("SCENE_IO_SHIM_FAIL_WRITE_FROM"); from && InTheFolder(fd)) {
        if (++writes >= std::atol(from)) {
            errno = EIO;
            return -1;
        }
    }
    return next(fd, bytes, n);
}

extern "C" int close(int fd)
{
    static const auto next = Next<int (*)(int)>("close");
    const bool fail = Asked("SCENE_IO_SHIM_FAIL_CLOSE") && InTheFolder(fd);
    const int closed = next(fd);
    if (closed == 0 && fail) {
        errno = EIO;
        return -1;
    }
    return closed;
}

extern "C" int fdatasync(int fd)
{
    static const auto next = Next<int (*)(int)>("fdatasync");
    if (Asked("SCENE_IO_SHIM_FAIL_SYNC") && InTheFolder(fd)) {
        errno = EIO;
        return -1;
    }
    return next(fd);
}

extern "C" int fsync(int fd)
{
    static const auto next = Next<int (*)(int)>("fsync");
    if (Asked("SCENE_IO_SHIM_FAIL_SYNC") && InTheFolder(fd)) {
        errno = EIO;
        return -1;
    }
    return next(fd);
}
