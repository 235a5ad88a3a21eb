#include "engine/system/TemporaryFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scatterwright {

namespace {

std::string SystemTemporaryFolder()
{
    const char* tmpdir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the folder would be made directly under the root.
    return tmpdir && *tmpdir ? tmpdir : "/tmp";
}

// Whether the folder is one of ours that a run left behind when it was
// killed: a real folder (no link) of this user, old enough to have been
// locked, whose lock no living process holds.
bool LeftByADeadRun(const std::string& folder)
{
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return false;
    if (std::time(nullptr) - status.st_mtime < TemporaryFolder::kYoungest.count())
        return false;
    const int lock = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lock < 0)
        return false;
    const bool unheld = ::flock(lock, LOCK_EX | LOCK_NB) == 0;
    ::close(lock);
    return unheld;
}

void RemoveFoldersOfDeadRuns(const std::string& parent, const std::string& prefix)
{
    DIR* entries = ::opendir(parent.c_str());
    if (!entries)
        return;
    std::vector<std::string> dead;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (name.starts_with(prefix + TemporaryFolder::kLockedMark) && LeftByADeadRun(parent + "/" + name))
            dead.push_back(parent + "/" + name);
    }
    ::closedir(entries);
    // remove_all removes the links a folder holds (a probe's link to the scene's folder), never what they point to.
    for (const std::string& folder : dead) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

}  // namespace

std::optional<TemporaryFolder> TemporaryFolder::Make(const std::string& prefix, std::string& error)
{
    const std::string parent = SystemTemporaryFolder();
    RemoveFoldersOfDeadRuns(parent, prefix);
    std::string pattern = parent + "/" + prefix + kLockedMark + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
        error = "Cannot make a temporary folder in \"" + parent + "\": " + std::strerror(errno) + ".";
        return std::nullopt;
    }
    const int lock = ::open(name.data(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        error = "Cannot make a temporary folder in \"" + parent + "\": " + std::strerror(errno) + ".";
        if (lock >= 0)
            ::close(lock);
        std::error_code ignored;
        std::filesystem::remove_all(name.data(), ignored);
        return std::nullopt;
    }
    return TemporaryFolder(name.data(), lock);
}

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept
    : m_path(std::move(other.m_path)), m_lock(other.m_lock)
{
    other.m_path.clear();
    other.m_lock = -1;
}

TemporaryFolder& TemporaryFolder::operator=(TemporaryFolder&& other) noexcept
{
    if (this != &other) {
        remove();
        m_path = std::move(other.m_path);
        m_lock = other.m_lock;
        other.m_path.clear();
        other.m_lock = -1;
    }
    return *this;
}

TemporaryFolder::~TemporaryFolder() { remove(); }

void TemporaryFolder::remove()
{
    if (!m_path.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
        m_path.clear();
    }
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = -1;
}

}  // namespace scatterwright
