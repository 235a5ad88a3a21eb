#pragma once
// Where a copy's lowest point lies once it is scaled and leaned: the points
// that stand for the object, moved as POV-Ray moves them.

#include "engine/povray/ObjectMeasure.h"
#include "engine/run/CopyVariety.h"
#include "engine/run/Position.h"

#include <optional>
#include <vector>

namespace scatterwright {

// The eight corners of the box.
std::vector<Position> CornersOf(const ObjectExtent& extent);

// The point as the lines "scale < width, height, width >" and the lean's three
// rotate lines move it. A turn about Y before them changes no height, and is left out.
Position ScaledAndLeaned(const Position& point, double width, double height, const std::optional<CopyLean>& lean);

// The lowest height any of the points reaches so moved.
double LowestHeight(const std::vector<Position>& points, double width, double height,
                    const std::optional<CopyLean>& lean);

// The scale POV-Ray applies for a written component: it renders 0 as 1.
inline double AppliedComponent(double written) { return written == 0 ? 1 : written; }

}  // namespace scatterwright
