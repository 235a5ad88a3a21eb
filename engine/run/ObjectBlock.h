#pragma once
// One copy of the object: its random values, and the text they become, a
// POV-Ray object statement.

#include "engine/run/CopyPose.h"
#include "engine/run/CopyVariety.h"
#include "engine/run/ReplicationSettings.h"
#include "engine/run/PositionDraw.h"
#include "engine/run/modCommon.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace scatterwright {

class SceneFile;

// Everything drawn for one copy. Values whose switch is off in the settings
// are not drawn and stay 0.
struct CopyValues {
    // The lengths of the copy's two pauses, in idle steps: drawn, since they
    // belong to the random sequence, but never counted out.
    std::array<std::int16_t, 2> pauses{};
    // Points into the colour table or the settings, which outlive the run.
    std::string_view color;
    std::int16_t rx = 0, ry = 0, rz = 0;
    std::int16_t s = 0;
    // Whole numbers, unless the settings draw positions with decimals.
    double x = 0, y = 0, z = 0;
    // Drawn after all of the above.
    CopyVariety variety;
    // What the copy's size is multiplied by, below 1 towards the edge of its
    // cluster when the clusters fall off; computed from its place, not drawn.
    double clusterScale = 1;
};

// A copy ready to be written: what was drawn for it, and where and how it stands.
struct PlacedCopy {
    CopyValues values;
    CopyPose pose;
};

// Draws copies' values in the order the program has always drawn them: the
// two pauses, the colour, rx, ry, rz, s, then x, y and z; then the variety's.
// Made once for a run, which draws every copy from the same settings.
class CopyDraws {
public:
    // Both outlive the draws.
    CopyDraws(const ReplicationSettings& settings, const ColorTable& colors);

    CopyValues draw(RandomSource& source) const;

private:
    const ReplicationSettings& m_settings;
    const ColorTable& m_colors;
    // How many reals a copy takes before the variety's.
    std::size_t m_reals;
    RandIntRange m_pause, m_angle, m_size;
    PositionDraw m_x, m_y, m_z;
};

// One copy's values, drawn as a run draws them.
CopyValues DrawCopy(RandomSource& source, const ReplicationSettings& settings, const ColorTable& colors);

// Appends copy i's lines, each ending in CR LF, to the scene file: its name,
// colour and texture from the values, its transform lines from the pose.
void WriteObjectBlock(SceneFile& file, const ReplicationSettings& settings, std::int16_t i, const CopyValues& values,
                      const CopyPose& pose);

}  // namespace scatterwright
