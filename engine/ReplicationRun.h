#pragma once
// The replication run: header, one object block per copy, footer.

#include "engine/ReplicationSettings.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace scatterwright {

struct RunHooks {
    // Called once the header is written, before the first copy.
    std::function<void()> progressShown;
    // Called with each copy number before the copy's pauses and block.
    std::function<void(std::int16_t)> copyStarted;
};

struct RunPaths {
    std::string basicScene = "Basic.dat";
};

// Writes the run's text at the end of settings.SelectedFile. On failure the
// scene file is left exactly as it was before the run (removed if the run
// created it) and the error says which file and why.
std::optional<RunError> RunReplication(const ReplicationSettings& settings, const RunHooks& hooks = {},
                                       const RunPaths& paths = {});

// "// The following was created by Scatterwright on mm-dd-yyyy @ hh:mm AM".
std::string CreationComment(const std::tm& localTime);

}  // namespace scatterwright
