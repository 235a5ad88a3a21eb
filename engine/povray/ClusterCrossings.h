#pragma once
// Points gathered in clusters over every side of an object. The clusters'
// centres are crossings of random lines through the object's bounding sphere
// with its surface, spread evenly by area as SurfaceCrossings spreads them.
// About a centre, a random line is drawn as the chord of a ball around it
// whose radius is itself drawn: each crossing of the surface inside the ball
// counts. A chord of a ball of radius R meets a piece of surface inside it
// in proportion to its area over R squared (Crofton's formula, whatever the
// surface's shape), and with R^2 / 2r^2 drawn from a Gamma(2, 1) law those
// crossings lie on the surface with a density proportional to
// exp(-d^2 / 2r^2), d their distance in space from the centre. On a plane, as
// on a sphere (Archimedes: a cap's area is pi times its chord squared), that
// is a copy offset about its centre by two normal draws of standard deviation
// r, as clusters across the ground are; round an edge or a thin fin the clump
// reaches both sides, as moss grown from the same patch does.

#include "engine/povray/Probe.h"
#include "engine/povray/SurfaceCrossings.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace scatterwright {

// Where a centre may lie: the slope and the heights a copy may stand at.
struct CentreLimits {
    // Degrees between the surface's normal and up, 0 to 180.
    double maxSlope = 180;
    std::optional<std::pair<double, double>> heights;
};

struct ClusterCentresRequest {
    std::size_t count = 0;
    // The lines the question gives up after, however few centres they found.
    std::size_t maxLines = 0;
    std::uint32_t seed = 0;
    CrossingBox box;
    CentreLimits limits;
};

// The probe's question whose rows are the clusters' centres, a point and its
// outward normal each, at most request.count of them; it leaves them declared
// for a GatheredCrossingsQuestion asked after it in the same probe.
// objectName must be a declared identifier of an object with finite bounds.
ProbeQuestion ClusterCentresQuestion(std::string_view objectName, const ClusterCentresRequest& request);

struct GatheredCrossingsRequest {
    // The standard deviation of a crossing's offset from its centre, along each
    // direction of a plane through it.
    double radius = 0;
    // Crossings inside the box that the question stops at.
    std::size_t wanted = 0;
    std::size_t maxLines = 0;
    std::uint32_t seed = 0;
    CrossingBox box;
};

// A crossing about one of the clusters' centres.
struct GatheredCrossing {
    SurfaceCrossing crossing;
    std::size_t cluster = 0;
};

// The probe's question whose rows are crossings about centres, each drawn
// alike for every line: the cluster's number, a point and its outward normal.
// With no centres, it takes those that a ClusterCentresQuestion asked before
// it found in the same probe; a start that asks no ClusterCentresQuestion
// passes the centres an earlier one found.
ProbeQuestion GatheredCrossingsQuestion(std::string_view objectName, const GatheredCrossingsRequest& request,
                                        const std::vector<Position>& centres = {});

std::vector<GatheredCrossing> GatheredCrossingsAnswer(const ProbeRows& rows);

}  // namespace scatterwright
