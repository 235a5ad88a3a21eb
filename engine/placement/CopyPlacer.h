#pragma once
// The placement of a run's copies, every one drawn before any is written:
// resting on the floor or on an object, kept where the density map lets them
// stand, away from the places to avoid, and apart from one another.

#include "engine/placement/CameraView.h"
#include "engine/placement/Clusters.h"
#include "engine/placement/DensityMap.h"
#include "engine/placement/MeasuredObjects.h"
#include "engine/placement/PlacementOptions.h"
#include "engine/placement/StandingCopies.h"
#include "engine/run/ObjectBlock.h"
#include "engine/run/RandomSource.h"
#include "engine/run/ReplicationRun.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace scatterwright {

class CancelToken;

// Copies a run that writes as many as fit leaves out, and why, worded to
// follow their number: "found no room in the area box kept 7.5 apart".
struct LeftOut {
    std::size_t count = 0;
    std::string why;
};

// What the placer works from; everything outlives it.
struct PlacerInputs {
    const ReplicationSettings& settings;
    const ColorTable& colors;
    // The distance is set here when it is measured along with the first places.
    PlacementOptions& placement;
    RandomSource& source;
    const RunPaths& paths;
    const CancelToken* cancel;
    // The objects measured before placing; standing on an object adds the
    // object to replicate, measured in the same start as the first traces, when it is missing.
    MeasuredObjects& objects;
    // The object the run's keep-apart distance is given for.
    std::string reference;
    // What the scene already holds, for a run appended to it that keeps apart.
    std::vector<StandingCopy> standing;
    const std::optional<DensityMap>& density;
    // With as many as fit: the copies left out, for want of a place; the copies placed before them are kept.
    std::vector<LeftOut>& leftOut;
    // Objects measured in the placer's first start of POV-Ray, which asks
    // about the copies' places too; none when they were measured before.
    std::optional<MeasuringAlong> measureAlong = std::nullopt;
    // Whether the keep-apart distance is the one measured from the reference object.
    bool measureApart = false;
    // The camera that copies must be seen by and are thinned out from, when
    // the view options ask for either.
    std::optional<CameraRays> camera{};
    // The clusters every place is drawn about, once the placer has drawn their
    // centres; none while it draws them, when the copies spread evenly, or
    // over every side, where the surface's crossings gather about their own.
    ClusterPlaces* clusters = nullptr;
};

// "Wrote 45 of the 60 copies, as many as fit: 15 found no room in the area box
// kept 7.5 apart."; empty when no copy was left out.
std::string ShortfallLine(std::size_t written, std::size_t asked, const std::vector<LeftOut>& leftOut);

// Every copy drawn in order and placed; a refusal when they cannot all be
// placed (with as many as fit, those before the first that found no place
// are kept), or when the cancel token ends the placing.
std::variant<std::vector<PlacedCopy>, RunError> PlaceEveryCopy(PlacerInputs& inputs);

// The height at which the copy, posed as it is, rests its lowest point on groundY.
double RestingHeight(const CopyPose& pose, const MeasuredObject& object, double groundY);

}  // namespace scatterwright
