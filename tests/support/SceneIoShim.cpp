// Loaded with LD_PRELOAD into the program under test, it plays the system
// failing or slow for the files in one folder (SCENE_IO_SHIM_FOLDER), as a
// network file system or a full quota does:
//   SCENE_IO_SHIM_WRITE_DELAY_MS  each write() waits this long first
//   SCENE_IO_SHIM_FAIL_WRITE_FROM the n-th write() and every later one
//                                 report EIO, from whichever thread
//   SCENE_IO_SHIM_FAIL_CLOSE      close() closes, then reports EIO
//   SCENE_IO_SHIM_FAIL_SYNC       fdatasync() and fsync() report EIO
//   SCENE_IO_SHIM_FS              the answers of a file system for the folder:
//                                 ext4 and tmpfs have everything; fat has no
//                                 O_TMPFILE or links (EOPNOTSUPP, EPERM); nfs
//                                 has no O_TMPFILE or RENAME_NOREPLACE
//                                 (EINVAL); smb has none of the three
//   SCENE_IO_SHIM_LOG             a file that gets a line for each name
//                                 placed in the folder and each sync of it
// Only descriptors open for writing on regular files in the folder are
// touched; the folder's name must end in a slash.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <cstdarg>
#include <fcntl.h>
#include <stdio.h>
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

bool PathInTheFolder(const char* path)
{
    const char* folder = std::getenv("SCENE_IO_SHIM_FOLDER");
    if (!folder || !*folder || !path)
        return false;
    std::string full = path;
    if (full.rfind('/', 0) != 0) {
        char here[4096];
        if (!::getcwd(here, sizeof here))
            return false;
        full = std::string(here) + "/" + full;
    }
    const std::string within(folder);
    return full.rfind(within, 0) == 0 || full + "/" == within;
}

bool FileSystemIs(const char* name)
{
    const char* fs = std::getenv("SCENE_IO_SHIM_FS");
    return fs && std::strcmp(fs, name) == 0;
}

bool NoTmpFiles() { return FileSystemIs("fat") || FileSystemIs("nfs") || FileSystemIs("smb"); }
bool NoLinks() { return FileSystemIs("fat") || FileSystemIs("smb"); }
bool NoRenameFlags() { return FileSystemIs("nfs") || FileSystemIs("smb"); }

void Log(const char* what, const char* path)
{
    const char* log = std::getenv("SCENE_IO_SHIM_LOG");
    if (!log || !*log)
        return;
    if (FILE* out = std::fopen(log, "a")) {
        const char* slash = std::strrchr(path, '/');
        std::fprintf(out, "%s %s\n", what, slash ? slash + 1 : path);
        std::fclose(out);
    }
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
    struct stat status {};
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length > 0 && ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        target[length] = '\0';
        if (PathInTheFolder(target))
            Log("synced", "folder");
    }
    return next(fd);
}

extern "C" int open(const char* path, int flags, ...)
{
    static const auto next = Next<int (*)(const char*, int, ...)>("open");
    va_list more;
    va_start(more, flags);
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(more, mode_t) : 0;
    va_end(more);
    if ((flags & O_TMPFILE) == O_TMPFILE && NoTmpFiles() && PathInTheFolder(path)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return next(path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...)
{
    va_list more;
    va_start(more, flags);
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(more, mode_t) : 0;
    va_end(more);
    return open(path, flags, mode);
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    static const auto next = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
    if (NoLinks() && PathInTheFolder(to)) {
        errno = FileSystemIs("fat") ? EPERM : EOPNOTSUPP;
        return -1;
    }
    const int linked = next(fromFolder, from, toFolder, to, flags);
    if (linked == 0 && PathInTheFolder(to))
        Log("linked", to);
    return linked;
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    static const auto next = Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    if (flags != 0 && NoRenameFlags() && PathInTheFolder(to)) {
        errno = EINVAL;
        return -1;
    }
    const int renamed = next(fromFolder, from, toFolder, to, flags);
    if (renamed == 0 && PathInTheFolder(to))
        Log("renamed without replacing", to);
    return renamed;
}

extern "C" int rename(const char* from, const char* to)
{
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    const int renamed = next(from, to);
    if (renamed == 0 && PathInTheFolder(to))
        Log("renamed", to);
    return renamed;
}
