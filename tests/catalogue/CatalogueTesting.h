#pragma once
// Shared helpers of the catalogue tests: temporary folders, running the
// catalogue tool and the independent readers, and reading files.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/run/modCommon.h"

namespace scatterwright::testing {

// A fresh folder, removed with everything in it when the test ends.
class TemporaryFolder final {
public:
    TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder();

    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }
    std::vector<std::string> Entries() const;  // sorted names

private:
    std::filesystem::path m_path;
};

struct CommandResult {
    int exitCode;  // -1 when the command was stopped by a signal, ran out of time or did not start
    std::string out;
    std::string err;
};

// Runs the program (looked up in PATH unless it holds a slash), with
// environment additions such as "HOME=/tmp/x", in the given folder.
CommandResult RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
                         const std::string& folder = {});

std::string ColorsTool();    // the built scatterwright-colors
std::string DataFolder();    // the build tree's copy of data/
std::string SourceFolder();  // the repository
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// Writes names, one a line, and runs `scatterwright-colors write` on them.
CommandResult WriteCatalogue(const std::string& namesFile, const std::vector<std::string>& names,
                             const std::string& catalogue, const std::string& versionOption);

struct ReadCatalogue {
    std::vector<std::string> tables;
    std::vector<ColorRow> rows;
};

// tblColors as the mdbtools utilities and as mdb-reader see it.
ReadCatalogue ReadWithMdbTools(const std::string& catalogue);
ReadCatalogue ReadWithMdbReader(const std::string& catalogue);

}  // namespace scatterwright::testing
