#pragma once
// Copies over every side of an object, top, walls and underside alike, as
// moss grows round a rock or barnacles over a hull: each stands where a
// random line crossed the object's surface inside the area box, which spreads
// them evenly by area, turned with its up axis along the surface's normal
// and resting its own lowest point on the surface.

#include "engine/placement/CopyPlacer.h"

#include <optional>
#include <vector>

namespace scatterwright {

// Every copy placed over the object placement.on names; a refusal when the
// object is missing, unbounded or has too little surface in the area box for
// the copies, or when the cancel token ends the placing.
std::optional<RunError> CoverObject(PlacerInputs& inputs, std::vector<PlacedCopy>& copies);

}  // namespace scatterwright
