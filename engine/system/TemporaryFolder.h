#pragma once
// A folder of the program's own under the system's temporary folder, removed
// with everything in it when the object goes. A run killed outright (SIGKILL)
// cannot remove its folder: each folder is locked (flock) for as long as its
// owner lives, and a later run removes the folders of its prefix that no one holds.

#include <chrono>
#include <optional>
#include <string>

namespace scatterwright {

class TemporaryFolder final {
public:
    // Makes a new folder, readable by its owner only, in $TMPDIR (or /tmp)
    // whose name starts with prefix, first removing the folders with that
    // prefix that killed runs left behind. Nothing, with error() telling why,
    // when it cannot be made.
    static std::optional<TemporaryFolder> Make(const std::string& prefix, std::string& error);

    TemporaryFolder(TemporaryFolder&& other) noexcept;
    TemporaryFolder& operator=(TemporaryFolder&& other) noexcept;
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder();

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

    // A folder younger than this is never taken for a dead run's: its owner
    // may not have locked it yet.
    static constexpr std::chrono::seconds kYoungest{10};
    // What follows the prefix in the name of a folder that is locked while its
    // owner lives. Folders that earlier versions made were never locked, and
    // their names (the prefix and six letters or digits) never hold it.
    static constexpr const char* kLockedMark = "run-";

private:
    TemporaryFolder(std::string path, int lock) : m_path(std::move(path)), m_lock(lock) {}
    void remove();

    std::string m_path;
    int m_lock = -1;
};

}  // namespace scatterwright
