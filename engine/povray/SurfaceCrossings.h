#pragma once
// Points spread evenly by area over every side of an object, top, walls and
// underside alike. A random line through the object's bounding sphere, drawn
// as the chord between two points spread evenly over the sphere, meets each
// piece of surface as often as its area says (Crofton's formula), so the
// places where such lines cross the surface, each line followed through
// every crossing by chained traces, lie evenly over the whole surface.

#include "engine/povray/Probe.h"
#include "engine/run/Position.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scatterwright {

// Where a line crossed the object's surface.
struct SurfaceCrossing {
    Position point;
    // The surface's normal there, of length 1, facing out of the object
    // (for a surface that encloses nothing, alternately away from and
    // towards where its line came from).
    Position normal;
};

// The part of space whose crossings count: the run's area box.
struct CrossingBox {
    Position lowest;
    Position highest;
};

struct CrossingsRequest {
    // Crossings inside the box that the question stops at.
    std::size_t wanted = 0;
    // The lines it gives up after, however few crossings they found.
    std::size_t maxLines = 0;
    // POV-Ray's own random stream draws the lines, from this seed, so that
    // the lines and their number need not be written into the probe's scene.
    std::uint32_t seed = 0;
    CrossingBox box;
};

// The seed as POV-Ray's seed() takes it, a signed 32-bit number: one of 2^31
// or more as the negative number of the same 32 bits, which starts the
// stream from the seed itself. Written as it is, every seed from 2^31 on
// would start it from 2^31, and half of all runs would draw the same lines.
std::string PovraySeedText(std::uint32_t seed);

// The probe's question whose rows are crossings with objectName inside the
// box, in the order the lines found them: a point and its outward normal.
// objectName must be a declared identifier of an object with finite bounds.
ProbeQuestion SurfaceCrossingsQuestion(std::string_view objectName, const CrossingsRequest& request);

std::vector<SurfaceCrossing> SurfaceCrossingsAnswer(const ProbeRows& rows);

}  // namespace scatterwright
