#pragma once
// The camera a run's view options work with, and the camera --frame writes.

#include "engine/placement/CameraView.h"
#include "engine/placement/MeasuredObjects.h"
#include "engine/placement/ViewOptions.h"
#include "engine/povray/ObjectMeasure.h"
#include "engine/run/ObjectBlock.h"
#include "engine/run/ReplicationRun.h"

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace scatterwright {

// The camera the options use, in the placement's frame: the one given in
// their place, else the last camera of the scene head (Create mode: the basic
// scene text) or of the scene file (Append mode); nothing when there is none.
// A camera that cannot be read is refused for `asking`, naming its file and line.
std::variant<std::optional<SceneCamera>, RunError> CameraForRun(const ReplicationSettings& settings,
                                                                const ViewOptions& view, const RunPaths& paths,
                                                                RunField asking);

// What a framing camera must see of each copy: a ball round the corners of
// its object's box as the copy's pose places them. A copy of no object
// of the mix is of the object named.
std::vector<Ball> FramedBalls(std::span<const PlacedCopy> copies, const MeasuredObjects& objects,
                              const std::string& objectName);

// The copy's measured box as its pose places it; a box flat along an axis is
// given a hair's thickness there, so that a view can be asked about it.
SolidBox PlacedBox(const CopyPose& pose, const ObjectExtent& extent);

// The area box the copies are drawn in, as a solid box.
SolidBox AreaBox(const ReplicationSettings& settings);

// The camera --frame writes: the scene's, or one from the area's front when
// it has none, moved back to see every ball whole; as lines of its statement,
// in the scene's frame. The settings, camera and balls are the placement's.
std::vector<std::string> FramingCameraLines(const ReplicationSettings& settings,
                                            const std::optional<SceneCamera>& scene, std::span<const Ball> balls,
                                            const PictureAspect& aspect);

}  // namespace scatterwright
