#pragma once
// The scene text of a placed run, for the engine tests that read back where
// the copies went.

#include "engine/placement/CopyPlan.h"
#include "engine/run/RandomSource.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RunErrorPrinting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace scatterwright {

// The scene text of a run into a scene file made afresh; the run must succeed.
inline std::string PlacedRunText(const ReplicationSettings& settings, const ColorTable& colors,
                                 const PlacementOptions& placement)
{
    std::filesystem::remove(settings.SelectedFile);
    ClockReseededSource clock;
    RunObserver observer;
    const auto failure = RunReplication(RunRequest(settings, placement, colors).drawingFrom(clock), observer);
    EXPECT_EQ(failure, std::nullopt);
    return ReadFileBytes(settings.SelectedFile);
}

}  // namespace scatterwright
