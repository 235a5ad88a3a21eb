#pragma once
// Measuring the object a run copies: POV-Ray parses the scene text that the
// blocks will follow and reports the object's bounding box, as one question
// of the probe.

#include "engine/povray/Probe.h"
#include "engine/run/Position.h"
#include "engine/run/ReplicationSettings.h"

#include <chrono>
#include <string>
#include <string_view>
#include <variant>

namespace scatterwright {

struct RunPaths;

struct ObjectExtent {
    Position lowest;   // min_extent
    Position highest;  // max_extent
    bool operator==(const ObjectExtent&) const = default;
};

enum class MeasureFault { PovrayMissing, NothingToMeasure, NotDeclared, ParseError, TimedOut, Cancelled, Failed };

struct MeasureFailure {
    MeasureFault fault;
    // One or two sentences, each ending with a full stop.
    std::string message;
};

using Measurement = std::variant<ObjectExtent, MeasureFailure>;

// Where the object is declared: the text a run writes before its blocks.
struct MeasureRequest {
    bool createMode = false;
    std::string sceneFile;        // the scene the blocks go to: in Append mode its text is measured
    std::string includeFileName;  // Create mode: named on the include line when not empty
    std::string objectName;
    std::string basicScene = "Basic.dat";  // Create mode: the head of the new scene
    std::string includeFolder;             // searched first for include files instead of the scene's folder
    // The scene's up axis: with z the object is measured turned so that its up is y.
    UpAxis up{};

    ProbeScene scene() const { return {createMode, sceneFile, includeFileName, basicScene, includeFolder, up}; }
    bool operator==(const MeasureRequest&) const = default;
};

struct MeasureTools {
    std::string povray = "povray";  // a path, or a name looked up in PATH
    std::chrono::milliseconds wallClock{kPovrayTimeLimit};
    const CancelToken* cancel = nullptr;
    // The cache on disk that measurements are kept in and found in (see
    // MeasureStandingCached); none when empty.
    std::string cacheFolder{};
};

// The request for the object a run with these settings copies.
MeasureRequest MeasureRequestFor(const ReplicationSettings& settings, const std::string& basicScene);
// The same for a run's own paths: its Basic.dat and the folder its includes are searched in.
MeasureRequest MeasureRequestFor(const ReplicationSettings& settings, const RunPaths& paths);
// The same from the window's form as it stands, which need not make a run yet.
MeasureRequest MeasureRequestFor(const ReplicationForm& form, const std::string& basicScene);

// The probe's question whose one row is the object's bounding box, lowest
// corner first; objectName must be an identifier.
ProbeQuestion ExtentQuestion(std::string_view objectName);

// The extent from the answers to ExtentQuestion, or why there is none.
Measurement ExtentAnswer(const ProbeRows& rows, const std::string& objectName);

// A probe that failed, worded for the object being measured; question is the
// number of the extent question.
MeasureFailure MeasureFailureOf(const ProbeFailure& failure, std::size_t question, const std::string& objectName);

// When POV-Ray stopped at the question because name, standing in it for an
// object, is something else (a texture, a macro, a float, ...): the sentence
// that says what POV-Ray took it for and that an object is needed.
std::optional<std::string> NotAnObject(const ProbeFailure& failure, std::size_t question, const std::string& name);

// Measures with a probe of its own, in one start of POV-Ray.
Measurement MeasureObject(const MeasureRequest& request, const MeasureTools& tools = {});

// The task a measuring probe names in its messages: "measuring \"Ring\"".
std::string MeasuringTask(const std::string& objectName);

// The distance that keeps copies of the object apart: twice the radius about
// the object's origin that holds it under the rotations the copies get. For
// upright copies that is the horizontal radius about the Y axis, otherwise the
// distance of the bounding box's farthest corner.
double KeepApartDistance(const ObjectExtent& extent, bool upright);

// The distance Measure fills in and --apart auto records: KeepApartDistance
// rounded up to three decimals, so that it is shown whole and keeps copies at
// least as far apart.
double MeasuredApartDistance(const ObjectExtent& extent, bool upright);

// The height at which a copy of this scale rests its lowest point on floorY.
// POV-Ray renders a scale of 0 as 1, and a negative scale turns the object
// upside down, so that its top becomes its lowest point.
double HeightOnFloor(const ObjectExtent& extent, int scale, double floorY);

}  // namespace scatterwright
