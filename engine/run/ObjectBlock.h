#pragma once
// One copy of the object: its random values, and the text they become, a
// POV-Ray object statement.

#include "engine/run/CopyVariety.h"
#include "engine/run/TurnAxes.h"
#include "engine/run/ReplicationSettings.h"
#include "engine/run/modCommon.h"

#include "engine/run/Position.h"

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
    std::int16_t x = 0, y = 0, z = 0;
    // A copy standing on the floor, or upright on an object: the height that
    // rests its lowest point there, written in place of y.
    std::optional<double> restingY;
    // Drawn after all of the above.
    CopyVariety variety;
    // A copy turned towards the surface it stands on.
    struct Aligned {
        // Lifts the copy's lowest point onto its origin, before it is turned.
        double lift = 0;
        // The turn of its up axis towards the surface's normal, as the first
        // nine numbers of POV-Ray's matrix: the images of x, y and z in turn.
        std::array<double, 9> turn{};
        // The point of the surface it stands on, the matrix's last three numbers.
        Position at;
    };
    std::optional<Aligned> aligned;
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
    RandIntRange m_pause, m_angle, m_size, m_x, m_y, m_z;
};

// One copy's values, drawn as a run draws them.
CopyValues DrawCopy(RandomSource& source, const ReplicationSettings& settings, const ColorTable& colors);

// Appends copy i's lines, each ending in CR LF, to the scene file. Random
// rotation writes the rotate lines of the axes in turn only.
void WriteObjectBlock(SceneFile& file, const ReplicationSettings& settings, std::int16_t i, const CopyValues& values,
                      const TurnAxes& turn = {});

}  // namespace scatterwright
