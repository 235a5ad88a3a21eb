/*
 * Makes a uniquely named folder and ties its life to one object. A non-empty path marks ownership:
 * moves pass it on and empty the source, so only the last holder deletes the folder.
 */
#include "engine/system/TemporaryFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <stdlib.h>

namespace scatterwright {

namespace {

std::string SystemTemporaryFolder()
{
    const char* tmpdir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the folder would be made directly under the root.
    return tmpdir && *tmpdir ? tmpdir : "/tmp";
}

}  // namespace

std::optional<TemporaryFolder> TemporaryFolder::Make(const std::string& prefix, std::string& error)
{
    const std::string parent = SystemTemporaryFolder();
    std::string pattern = parent + "/" + prefix + "XXXXXX";
    // mkdtemp overwrites the six X in place, so it needs a writable, null-terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
        error = "Cannot make a temporary folder in \"" + parent + "\": " + std::strerror(errno) + ".";
        return std::nullopt;
    }
    return TemporaryFolder(name.data());
}

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept : m_path(std::move(other.m_path))
{
    // A moved-from string has unspecified contents; clearing it stops the old object from deleting
    // the folder.
    other.m_path.clear();
}

TemporaryFolder& TemporaryFolder::operator=(TemporaryFolder&& other) noexcept
{
    if (this != &other) {
        remove();
        m_path = std::move(other.m_path);
        other.m_path.clear();
    }
    return *this;
}

TemporaryFolder::~TemporaryFolder() { remove(); }

void TemporaryFolder::remove()
{
    if (m_path.empty())
        return;
    // The destructor comes through here, so a failed deletion is ignored instead of thrown.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
    m_path.clear();
}

}  // namespace scatterwright
