#pragma once
// Shared helpers of the catalogue tests: running the
// catalogue tool and the independent readers, and reading files.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/run/modCommon.h"
#include "tests/support/TestFolder.h"

namespace scatterwright::testing {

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
