#pragma once
// Objects of the scene that no copy's origin may lie in or come nearer to
// than a margin, decided by POV-Ray for many places in one start.

#include "engine/povray/ObjectMeasure.h"
#include "engine/povray/Probe.h"
#include "engine/run/Position.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace scatterwright {

// The directions a place looks along for an avoided object's surface, spread
// evenly over the sphere.
inline constexpr int kAvoidDirections = 512;
// A surface met along one of them counts up to this many margins away, so
// that the few directions still find the nearest point of a flat face, an
// edge or a corner of a solid larger than the margin: places a little beyond
// the margin may be refused, none within it is taken.
inline constexpr double kAvoidReach = 1.1;

// Traces find a surface only where one passes through them, and a post, a
// wire or a sheet seen edge-on can lie between every two. What never misses
// is a box around the object: POV-Ray bounds a turned object from its parts
// turned with it, so the object lies inside its box in every turn asked for,
// and no nearer to a place than the farthest of those boxes. An object whose
// boxes are this thin, in margins, in at least one turn is kept away by them,
// so that copies may stand farther from it than needed but never nearer; a
// thicker one by the traces alone, which keep their exactness.
inline constexpr int kAvoidTurns = 64;
inline constexpr double kThinInMargins = 0.5;

struct AvoidedPlaces {
    // Whether each place asked about lies inside an avoided object or within the margin of one.
    std::vector<bool> refused;
    // Each avoided object's bounding box, grown by the margin's reach.
    std::vector<ObjectExtent> reach;
};

// The questions about places to avoid, asked in a probe with others: each
// object's box, and whether each place lies in or near any of them.
struct AvoidQuestions {
    double margin = 0;
    std::vector<Position> places;
    std::vector<std::size_t> extents;
    std::size_t tested = 0;
    std::vector<std::size_t> turnedBoxes;
};
AvoidQuestions AskAvoidQuestions(Probe& probe, const std::vector<std::string>& names, double margin,
                                 const std::vector<Position>& places);
std::variant<AvoidedPlaces, ProbeFailure> AvoidAnswers(const ProbeAnswers& answers, const AvoidQuestions& asked);

// Asks POV-Ray, in one start, about every place for every object named.
std::variant<AvoidedPlaces, ProbeFailure> AskAvoidedPlaces(const ProbeScene& scene,
                                                           const std::vector<std::string>& names, double margin,
                                                           const std::vector<Position>& places,
                                                           const ProbeTools& tools);

// The rounds of redraws that places refused take, decided from answers given
// ahead: the copies' own places, then spare places drawn as the redraws draw
// them. Round after round, each refused copy in order takes the next spare, as
// a start of POV-Ray per round would have had it; so the copies come out as
// they would have, from one start.
struct AvoidRounds {
    // The spare each copy ends at; none for a copy whose own place was taken.
    std::vector<std::optional<std::size_t>> spareOf;
    std::size_t sparesUsed = 0;
    int rounds = 0;
    // The spares ran out with copies still refused: more must be asked for.
    bool ranOut = false;
    // Copies still refused after the most rounds.
    std::size_t unplaced = 0;
};
AvoidRounds DecideAvoidRounds(const std::vector<bool>& copiesRefused, const std::vector<bool>& sparesRefused,
                              int mostRounds);

// Whether a place lies within any of the boxes, the test that needs no POV-Ray.
bool WithinReach(const std::vector<ObjectExtent>& reach, const Position& place);

}  // namespace scatterwright
