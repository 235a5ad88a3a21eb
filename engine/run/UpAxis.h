#pragma once
// The scene's up axis, and the one conversion between the scene's frame and
// the frame every placement works in, where up is y.
//
// A scene whose up is z is seen by the placement as if it were wrapped in
// rotate <-90, 0, 0>: the scene's point (x, y, z) is (x, z, -y) there. The
// turn is a rotation, not a mirror, so that objects keep their handedness and
// a view from above (the preview, the density map) shows the scene as
// POV-Ray renders it from above. The area, the positions of earlier copies
// and the camera are taken into that frame; the objects POV-Ray is asked
// about are turned the same way; and a copy's transform is written back in
// the scene's own frame.

#include "engine/run/Position.h"
#include "engine/run/TurnAxes.h"

#include <array>
#include <optional>
#include <string_view>

namespace scatterwright {

struct PoseStep;

struct UpAxis {
    bool z = false;

    static UpAxis Y() { return {}; }
    static UpAxis Z() { return {true}; }

    // The letter the option, recipes and the placement comment name it by.
    char letter() const { return z ? 'z' : 'y'; }

    // The scene's point in the placement's frame, and back.
    Position toPlacement(const Position& scene) const;
    Position toScene(const Position& placement) const;
    // The axes of a turn, named as the scene has them, as the placement's.
    TurnAxes toPlacement(const TurnAxes& scene) const;
    // A step of a copy's transform in the placement's frame, written in the scene's.
    PoseStep toScene(const PoseStep& placement) const;
    // The nine numbers of a linear map (the images of x, y and z, as a POV-Ray
    // matrix lists them) in the scene's frame.
    std::array<double, 9> toScene(const std::array<double, 9>& placement) const;

    // What the probe declares to turn an object of the scene into the
    // placement's frame, "rotate <-90, 0, 0>"; empty for a scene with y up.
    std::string_view objectTurn() const { return z ? "rotate <-90, 0, 0>" : ""; }

    bool operator==(const UpAxis&) const = default;
};

// "y" or "z", in either case, with blanks around it; nothing for anything else.
std::optional<UpAxis> ParseUpAxis(std::string_view text);

}  // namespace scatterwright
