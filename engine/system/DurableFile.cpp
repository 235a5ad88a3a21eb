#include "engine/system/DurableFile.h"

#include "engine/system/FileDescriptor.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace scatterwright {

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

int SyncFolder(const std::string& folder)
{
    const OwnedFd opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened.IsOpen())
        return errno;
    if (::fsync(opened.Get()) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
        return errno;
    return 0;
}

int ReplaceFileDurably(const std::string& path, std::string_view bytes)
{
    static std::atomic<unsigned> made{0};
    // Made with O_EXCL and mode 0666, which the kernel narrows by the umask
    // (mkstemp's 0600 would need the umask read back, which no thread-safe call does).
    std::string temporary;
    OwnedFd file;
    for (int attempt = 0; attempt < 100 && !file.IsOpen(); ++attempt) {
        temporary = path + "." + std::to_string(::getpid()) + "-" + std::to_string(made++) + ".new";
        file = OwnedFd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!file.IsOpen() && errno != EEXIST)
            return errno;
    }
    if (!file.IsOpen())
        return EEXIST;
    int error = WriteAll(file.Get(), bytes);
    if (error == 0 && ::fsync(file.Get()) != 0)
        error = errno;
    if (error == 0 && ::close(file.Release()) != 0)
        error = errno;
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    return SyncFolder(FolderOf(path));
}

}  // namespace scatterwright
