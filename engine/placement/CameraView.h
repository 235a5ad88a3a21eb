#pragma once
// What a camera sees: whether a copy's box lies in its picture, widened by a
// margin, and the camera that sees a set of points whole while they fill most
// of its picture.

#include "engine/run/Position.h"
#include "engine/run/SceneCamera.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace scatterwright {

// A solid box as a transform leaves it: a corner and the three edges from it,
// which need not be square to one another.
struct SolidBox {
    Position corner;
    std::array<Position, 3> edges;
};

// The box between two corners, its edges along x, y and z.
SolidBox AxisBox(const Position& lowest, const Position& highest);

class CameraView final {
public:
    // margin: a share of the picture's width added on each of its four sides.
    explicit CameraView(const CameraRays& rays, double margin = 0);

    // Whether any of the box lies in front of the camera within the widened picture.
    bool seesPart(const SolidBox& box) const;
    // Whether the point lies in front of the camera within the widened picture.
    bool sees(const Position& point) const;
    // The box round the part of `box` the camera sees; nothing when it sees none of it.
    std::optional<std::array<Position, 2>> seenExtent(const SolidBox& box) const;

private:
    // The point in the camera's terms: along its direction, right and up from its location.
    Position cameraCoordinates(const Position& point) const;
    // The part of the segment from p to q within the view, as shares of its length.
    bool clipSegment(const Position& p, const Position& q, double& from, double& to) const;

    CameraRays m_rays;
    double m_halfWidth;
    double m_halfHeight;
};

// A ball that holds all of a copy.
struct Ball {
    Position centre;
    double radius = 0;
};

// The camera that looks as `looking` does, at the same angle and aspect,
// from where it sees every ball whole, the balls filling most of its picture.
CameraRays FramingRays(const CameraRays& looking, std::span<const Ball> balls);

// When a scene has no camera: one that looks down at 30 degrees from the
// front of the area box, along z, with the picture's aspect.
SceneCamera CameraFromTheFront(const Position& areaLowest, const Position& areaHighest, double aspect);

// The camera statement that renders as `camera` does at the aspect it was made
// for, in lines without their ends, the first a comment naming it the scatter's.
std::vector<std::string> CameraStatementLines(const SceneCamera& camera, double aspect);

}  // namespace scatterwright
