#pragma once
// Measuring the object a run copies: POV-Ray parses the scene text that the
// blocks will follow and reports the object's bounding box.

#include "engine/KeepApartGrid.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace scatterwright {

struct ObjectExtent {
    Position lowest;   // min_extent
    Position highest;  // max_extent
};

enum class MeasureFault { PovrayMissing, NothingToMeasure, NotDeclared, ParseError, TimedOut, Failed };

struct MeasureFailure {
    MeasureFault fault;
    std::string message;
};

using Measurement = std::variant<ObjectExtent, MeasureFailure>;

// The scene head (what the scene holds before its blocks) followed by lines
// that make POV-Ray write the object's extent to its console and then stop
// before rendering anything.
std::string MeasuringSceneText(std::string_view sceneHead, std::string_view objectName);

// What POV-Ray's console output says about the object: its extent, or why
// there is none, with POV-Ray's own message line for a parse error.
Measurement ReadMeasuringOutput(std::string_view console, const std::string& objectName);

// The distance that keeps copies of the object apart: twice the radius about
// the object's origin that holds it under the rotations the copies get. For
// upright copies that is the horizontal radius about the Y axis, otherwise the
// distance of the bounding box's farthest corner.
double KeepApartDistance(const ObjectExtent& extent, bool upright);

// The height at which a copy of this scale rests its lowest point on floorY.
// POV-Ray renders a scale of 0 as 1, and a negative scale turns the object
// upside down, so that its top becomes its lowest point.
double HeightOnFloor(const ObjectExtent& extent, int scale, double floorY);

}  // namespace scatterwright
