#pragma once
// The object's real surface as POV-Ray's traces find it, not its bounding
// box: the point lowest along a direction (a blob, a CSG bowl or a mesh rests
// on its surface, not on the box around it), and the surface straight below
// points of the ground, where copies stand on another object.

#include "engine/povray/ObjectMeasure.h"
#include "engine/povray/Probe.h"
#include "engine/run/Position.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scatterwright {

// The probe's question whose row r is the object's surface point lowest along
// directions[r] (the point p with the least p · direction), found by a grid of
// parallel traces along the direction over the object's bounding sphere,
// refined twice about the lowest hit. Each row: a hit flag, then the point.
// objectName must be an identifier.
ProbeQuestion LowestPointQuestion(std::string_view objectName, const std::vector<Position>& directions);

// The points, one per direction; none when a direction's traces found no surface.
std::vector<std::optional<Position>> LowestPointAnswer(const ProbeRows& rows);

// Measuring an object for standing: its bounding box, with its lowest and
// highest y taken from its surface (HeightOnFloor then rests the real lowest
// point, or a mirrored copy's highest, on the ground).
struct StandingQuestions {
    std::size_t extent = 0;
    std::size_t extremes = 0;
};
StandingQuestions AskStandingQuestions(Probe& probe, std::string_view objectName);
Measurement StandingAnswer(const ProbeAnswers& answers, const StandingQuestions& questions,
                           const std::string& objectName);
// The same in a probe of its own, one start of POV-Ray.
Measurement MeasureStanding(const MeasureRequest& request, const MeasureTools& tools = {});

// The probe's question whether the identifier is declared in the scene text: one row, 1 or 0.
ProbeQuestion DeclaredQuestion(std::string_view name);

// Where a vertical trace from above the object's top meets its surface.
struct SurfaceHit {
    Position point;
    // The surface's normal there, of length 1, turned to face up the trace;
    // +Y when the normals were not asked for.
    Position normal;
};

// Whether the traces onto an object tell the surface's normal, which costs
// POV-Ray three more numbers a trace: a slope limit or a turn towards the
// surface needs it.
enum class SurfaceNormals { NotAsked, Asked };

// The traces start no higher than this: POV-Ray finds no surface farther away
// than 1e7, and an object's surface higher than this is far outside any scene.
inline constexpr double kHighestTraceStart = 1e6;

// The probe's question whose row r is the trace straight down onto objectName
// at (x, z) = ground[r], from above its top, or for an object without bounds
// from kHighestTraceStart; the object must be declared (see DeclaredQuestion).
ProbeQuestion SurfaceBelowQuestion(std::string_view objectName, const std::vector<std::pair<double, double>>& ground,
                                   SurfaceNormals normals);

// The hits, one per point of the ground the question was asked for; none where the trace missed the object.
std::vector<std::optional<SurfaceHit>> SurfaceBelowAnswer(const ProbeRows& rows,
                                                          const std::vector<std::pair<double, double>>& ground);

// The surface normal's angle from +Y, in degrees.
double SlopeDegrees(const Position& normal);

}  // namespace scatterwright
