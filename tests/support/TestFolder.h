#pragma once
// The tests' temporary folders are the program's own kind: private to their
// owner, in $TMPDIR (or /tmp), removed with everything in them when they go,
// and taken as they are by the code that works in one.

#include "engine/system/TemporaryFolder.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace scatterwright {

// A fresh folder; a test that cannot have one stops with the reason.
inline TemporaryFolder MakeTestFolder(const std::string& prefix = "scatterwright-test-")
{
    std::string error;
    std::optional<TemporaryFolder> folder = TemporaryFolder::Make(prefix, error);
    if (!folder)
        throw std::runtime_error(error);
    return std::move(*folder);
}

// The names in a folder, sorted.
inline std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace scatterwright
