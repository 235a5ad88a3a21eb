#pragma once
// A cloud of points on an object's surface, traced by POV-Ray in one question
// of the probe, so that the lowest point of the object turned any way can be
// found by moving the points instead of asking POV-Ray again.

#include "engine/povray/Probe.h"
#include "engine/run/Position.h"

#include <string_view>
#include <vector>

namespace scatterwright {

// Rays from all round the object's bounding box towards its centre, and a grid
// of rays from below it upwards; each row is a hit flag and the hit point.
// objectName must be an identifier.
ProbeQuestion SurfacePointsQuestion(std::string_view objectName);

// The points the rays hit.
std::vector<Position> SurfacePointsAnswer(const ProbeRows& rows);

}  // namespace scatterwright
