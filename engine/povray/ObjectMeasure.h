#pragma once
// Measuring the object a run copies: POV-Ray parses the scene text that the
// blocks will follow and reports the object's bounding box.

#include "engine/run/Position.h"
#include "engine/run/ReplicationSettings.h"

#include <chrono>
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

class CancelToken;

// Where the object is declared: the text a run writes before its blocks.
struct MeasureRequest {
    bool createMode = false;
    std::string sceneFile;        // Append mode: the scene the blocks are added to
    std::string includeFileName;  // Create mode: named on the include line when not empty
    std::string objectName;
    std::string basicScene = "Basic.dat";  // Create mode: the head of the new scene
};

struct MeasureTools {
    std::string povray = "povray";  // a path, or a name looked up in PATH
    std::chrono::milliseconds wallClock{std::chrono::seconds(30)};
    const CancelToken* cancel = nullptr;
};

// The request for the object a run with these settings copies.
MeasureRequest MeasureRequestFor(const ReplicationSettings& settings, const std::string& basicScene);

// Runs POV-Ray on the scene head with the measuring lines, in a child process
// of its own, from a temporary folder under /tmp that is removed afterwards.
// Include files are found from the current folder, as when the user renders.
Measurement MeasureObject(const MeasureRequest& request, const MeasureTools& tools = {});

// The text before the blocks: in Create mode Basic.dat, CR LF and the include
// line with its blank line, in Append mode the scene file as it is. A file
// that is missing adds nothing; none is created.
std::optional<MeasureFailure> ReadSceneHead(const MeasureRequest& request, std::string& head);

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
