#pragma once
// The placement step between drawing the copies and writing them: copies that
// come too close are given new positions.

#include "engine/placement/KeepApartGrid.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace scatterwright {

class CancelToken;

// The scale POV-Ray applies for a written scale: 0 is rendered as 1, and a
// negative scale mirrors the object at its full size.
double AppliedScale(int writtenScale);

// What the placement step knows of one drawn copy.
struct CopyPlace {
    double scale;  // as applied
    Position position;
};

// Draws a new position for the copy at this index, from the run's own random sequence.
using PositionRedraw = std::function<Position(std::size_t copy)>;

// The most positions a copy is given before the box counts as full.
inline constexpr int kTriesPerCopy = 1000;

// How the distance between two copies is taken. Upright copies stand side by
// side whatever their heights, so only their distance across the ground, in
// x and z, tells whether they touch.
enum class ApartMeasure { InSpace, AcrossTheGround };

// Goes through the copies in order; one that comes closer to an earlier copy
// than distance * (si + sj) / 2 gets new positions from redraw until it keeps
// its distance. The standing copies (what the scene already holds) count as
// earlier copies and never move. Returns how many copies fitted when one
// still did not after kTriesPerCopy positions; the copies are then partly
// moved and not to be used. A cancelled token ends it at once in the same
// way, before the next position is tried.
std::optional<std::size_t> KeepCopiesApart(std::vector<CopyPlace>& copies, double distance,
                                           const PositionRedraw& redraw, ApartMeasure measure = ApartMeasure::InSpace,
                                           std::span<const CopyPlace> standing = {},
                                           const CancelToken* cancel = nullptr);

}  // namespace scatterwright
