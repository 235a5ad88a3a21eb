#pragma once
// The surface of an object to stand on, traced straight down under the whole
// footprint of each copy, not only below its origin: at the corners of the
// copy's bounding box as its pose places them, and at a grid over the box
// those corners span across the ground. POV-Ray places the corners with the
// pose's own matrix, so that the footprint can be asked in the same start that
// measures the copied object, before its box is known here.

#include "engine/povray/Probe.h"
#include "engine/run/Position.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scatterwright {

// Traces a side of the grid over each footprint's box.
inline constexpr int kFootprintGridSide = 7;
// Each copy's traces: its eight corners, then the grid, x fastest.
inline constexpr std::size_t kFootprintTraces = 8 + kFootprintGridSide * kFootprintGridSide;

// One copy to trace under: the index of its object in the question's list of
// objects, and its whole transform as POV-Ray's matrix numbers (the images of
// x, y and z, then the move).
struct FootprintPose {
    std::size_t object = 0;
    std::array<double, 12> matrix{};
};

// The probe's question whose row r holds the traces onto target under
// poses[r]'s copy of objects[poses[r].object]. Objects the scene does not
// declare count as a point at the origin; an undeclared target answers nothing.
ProbeQuestion FootprintBelowQuestion(std::string_view target, const std::vector<std::string>& objects,
                                     const std::vector<FootprintPose>& poses);

// Where one trace under a footprint started across the ground, (x, z), and the
// height it met the surface at; none where it missed.
struct FootprintTrace {
    std::array<double, 2> at{};
    std::optional<double> height;
};
struct FootprintTraces {
    std::vector<FootprintTrace> traces;
    // The distance between neighbours of the grid across the ground, the larger of its two.
    double spacing = 0;
    // The grid among the traces: side x side of them from traces[firstOfGrid],
    // x fastest, from its lowest corner to its highest.
    std::size_t firstOfGrid = 0;
    int side = 0;
    std::array<double, 2> least{}, most{};

    // The height of the surface at a point of the grid's square, bilinear
    // between the four traces about it; none outside the square or where one of them missed.
    std::optional<double> heightAt(const std::array<double, 2>& at) const;
};

// Each copy's traces, in the order of the poses asked for.
std::vector<FootprintTraces> FootprintBelowAnswer(const ProbeRows& rows);

// Traces a side of each grid about a redraw's place, before the copy that takes it is known.
inline constexpr int kAroundGridSide = 11;

// One grid about a place: wide enough for any copy of the object (an index
// into the question's objects) stretched no more than stretch.
struct AroundLevel {
    std::size_t object = 0;
    double stretch = 1;
};

// The probe's question whose row r holds the traces onto target on a grid
// about places[r], (x, z), for each level: a square of half side the farthest
// the level object's box reaches from its origin (across the ground alone
// for upright copies), times the level's stretch.
ProbeQuestion GroundAroundQuestion(std::string_view target, const std::vector<std::string>& objects,
                                   const std::vector<AroundLevel>& levels, bool upright,
                                   const std::vector<std::pair<double, double>>& places);

// Samples of an object's underside, traced straight up from below its box:
// a grid over the whole box, and a finer one over its base, the part within
// kBaseBand of its height above its lowest point, grown by a step of the
// first grid. An upright copy rests where no sample of its underside is below
// the ground, so that a tree stands on its trunk and not on its crown's box.
inline constexpr int kUndersideSide = 32;
inline constexpr int kBaseSide = 16;
inline constexpr double kBaseBand = 0.02;

// The probe's question whose row r holds objects[r]'s underside samples.
ProbeQuestion UndersideQuestion(const std::vector<std::string>& objects);

// Each object's underside samples, in its own frame; none for an object the
// scene does not declare or whose underside no trace met.
std::vector<std::vector<Position>> UndersideAnswer(const ProbeRows& rows);

// The traces about each place, a grid for each level.
std::vector<std::vector<FootprintTraces>> GroundAroundAnswer(const ProbeRows& rows,
                                                             const std::vector<std::pair<double, double>>& places,
                                                             std::size_t levels);

}  // namespace scatterwright
