#pragma once
// A folder of the program's own under the system's temporary folder, removed
// with everything in it when the object goes.

#include <optional>
#include <string>

namespace scatterwright {

class TemporaryFolder final {
public:
    // Makes a new folder, readable by its owner only, in $TMPDIR (or /tmp)
    // whose name starts with prefix. Nothing, with error() telling why, when
    // it cannot be made.
    static std::optional<TemporaryFolder> Make(const std::string& prefix, std::string& error);

    TemporaryFolder(TemporaryFolder&& other) noexcept;
    TemporaryFolder& operator=(TemporaryFolder&& other) noexcept;
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder();

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    explicit TemporaryFolder(std::string path) : m_path(std::move(path)) {}
    void remove();

    std::string m_path;
};

}  // namespace scatterwright
