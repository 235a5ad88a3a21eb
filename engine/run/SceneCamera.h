#pragma once
// The camera POV-Ray renders a scene with, read from the scene's text: the
// last camera statement, written in numbers and vectors of numbers.

#include "engine/run/Position.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace scatterwright {

// A perspective camera as POV-Ray makes its rays: the ray through the
// picture's point (u, v), each from -0.5 to 0.5, u to the right and v up,
// leaves location along direction + u * right + v * up.
struct CameraRays {
    Position location{0, 0, 0};
    Position direction{0, 0, 1};
    Position right{1.33, 0, 0};
    Position up{0, 1, 0};
};

// A camera as its statement gives it, so that a camera made from it can be
// written in the same words.
struct SceneCamera {
    // At the picture's aspect the camera was read for.
    CameraRays rays;
    // The horizontal angle in degrees, when the statement sets one.
    std::optional<double> angle;
    // right x*image_width/image_height: the picture's width over its height,
    // whatever size it is rendered at.
    bool rightFromImage = false;
};

struct CameraReading {
    enum class Outcome { None, Read, Unreadable };
    Outcome outcome = Outcome::None;
    SceneCamera camera;
    // The line of the camera statement, from 1.
    std::size_t line = 0;
    // With Unreadable: what the statement holds that is not a number or a
    // vector of numbers, such as "the identifier Cam".
    std::string why;
};

// The last camera statement of text, a declared camera aside, read with
// POV-Ray's defaults for what it leaves out and image_width/image_height
// taken as aspect to 1.
CameraReading ReadLastCamera(std::string_view text, double aspect);

// The camera at location looking at lookAt, upright, with right
// x*image_width/image_height, and POV-Ray's default angle when none is given.
SceneCamera CameraLookingAt(const Position& location, const Position& lookAt, std::optional<double> angle,
                            double aspect);

// The camera's horizontal angle in degrees, from its rays.
double HorizontalAngle(const CameraRays& rays);

}  // namespace scatterwright
