/*
 * Replaces a file in one step by writing a temporary file in the same folder, flushing it and
 * renaming it over the target, and reads a whole regular file into a string. TemporaryFile owns
 * both the descriptor and the name on disk, so a failed step leaves nothing behind. Write must
 * succeed before RenameTo, or an incomplete file would take the target's place.
 */
#include "tools/colors/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/system/FileDescriptor.h"
#include "tools/colors/ToolError.h"

namespace scatterwright {
namespace {

std::string Reason(int error) { return std::strerror(error); }

// The temporary file, removed unless it was renamed into place.
class TemporaryFile final {
public:
    explicit TemporaryFile(const std::string& target) : m_path(target + ".XXXXXX")
    {
        m_fd = ::mkstemp(m_path.data());
        if (m_fd < 0)
            throw ToolError("cannot write \"" + target + "\": " + Reason(errno));
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_renamed)
            ::unlink(m_path.c_str());
    }

    // Returns errno of the first failure, or 0.
    int Write(const std::vector<std::uint8_t>& bytes)
    {
        if (const int error = WriteAll(m_fd, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}))
            return error;
        // mkstemp creates the file with mode 0600, and umask() returns the old mask only while
        // setting a new one, so it is swapped out and put back. A mask of 022 gives 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(m_fd, 0666 & ~mask) != 0 || ::fsync(m_fd) != 0)
            return errno;
        const int fd = m_fd;
        // Cleared before the close so that the destructor does not close the same number again,
        // even when close reports an error.
        m_fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

    int RenameTo(const std::string& target)
    {
        if (::rename(m_path.c_str(), target.c_str()) != 0)
            return errno;
        // The temporary name is gone now; the destructor must not unlink it.
        m_renamed = true;
        return 0;
    }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_renamed = false;
};

}  // namespace

void WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    TemporaryFile temporary(path);
    int error = temporary.Write(bytes);
    if (error == 0)
        error = temporary.RenameTo(path);
    if (error != 0)
        throw ToolError("cannot write \"" + path + "\": " + Reason(error));
}

std::string ReadWholeFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw ToolError("cannot read \"" + path + "\": " + Reason(errno));
    struct stat status {};
    // Opening a directory for reading succeeds, so the type is checked here.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw ToolError("cannot read \"" + path + "\": it is not a file");
    }
    std::string text;
    const int error = ReadAll(fd, text);
    ::close(fd);
    if (error != 0)
        throw ToolError("cannot read \"" + path + "\": " + Reason(error));
    return text;
}

}  // namespace scatterwright
