#pragma once
// The ground under the whole footprint of a copy standing on an object, from
// POV-Ray's traces under it: the highest point of the surface there, what
// the copy rests on, and the plane fitted to it, what an aligned copy turns to.

#include "engine/povray/FootprintTraces.h"
#include "engine/run/CopyPose.h"
#include "engine/run/Position.h"

#include <optional>
#include <vector>

namespace scatterwright {

class GroundUnderFootprint final {
public:
    // The ground under the outline, from the traces that started inside it;
    // none when the footprint reaches past the
    // surface's edge: a trace under the outline missed, or fell away from the
    // traces beside it by more than half the copy's height, and by more than
    // twice their distance, beyond what the plane fitted under it explains.
    static std::optional<GroundUnderFootprint> Of(const Footprint& footprint, const FootprintTraces& traces,
                                                  double copyHeight);

    // The highest point of the surface under the outline: at the traces
    // inside it, and where a corner of the outline was not traced, between
    // the traces of the grid about it.
    double top() const { return m_top; }
    // The fitted plane's normal, of length 1, facing up; +Y where the traces
    // fit no plane.
    Position normal() const { return m_normal; }
    // The fitted plane's height at a point across the ground.
    double planeHeight(double x, double z) const;
    // The surface's points under the outline that traces found.
    const std::vector<Position>& points() const { return m_points; }
    // How many traces started inside the outline: whether they are enough to tell its ground.
    static std::size_t TracesUnder(const Footprint& footprint, const FootprintTraces& traces);

private:
    double m_top = 0;
    Position m_normal{0, 1, 0};
    // The plane: height = m_height + m_slopeX (x - m_centre.x) + m_slopeZ (z - m_centre.z).
    Position m_centre{};
    double m_slopeX = 0, m_slopeZ = 0;
    std::vector<Position> m_points;
};

}  // namespace scatterwright
