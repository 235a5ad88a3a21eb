#pragma once
// What a run does with the scene's camera: write one that frames the copies,
// place copies only where it sees them, thin them out with their distance
// from it; and the camera to use when the scene's own cannot be read.

#include "engine/run/Position.h"
#include "engine/run/RunError.h"

#include <optional>
#include <string>

namespace scatterwright {

// A camera given as numbers: where it stands, where it looks and its
// horizontal angle, POV-Ray's default when none.
struct GivenCamera {
    Position location;
    Position lookAt;
    std::optional<double> angle;
    bool operator==(const GivenCamera&) const = default;
};

// The distances from the camera over which the chance of keeping a copy falls from 1 to 0.
struct ThinningRange {
    double nearest = 0;
    double farthest = 0;
    bool operator==(const ThinningRange&) const = default;
};

// The picture's width and height, as image_width and image_height give them.
struct PictureAspect {
    double width = 4;
    double height = 3;
    double ratio() const { return width / height; }
    bool operator==(const PictureAspect&) const = default;
};

struct ViewOptions {
    // Create mode: a camera after the scene head that sees every copy.
    bool frame = false;
    // Copies only where the camera sees them, its picture widened on every
    // side by this share of its width; none: copies anywhere.
    std::optional<double> inViewMargin;
    std::optional<ThinningRange> thin;
    // In place of the scene's camera for these options; writes nothing itself.
    std::optional<GivenCamera> camera;
    PictureAspect aspect;

    // Whether the run needs a camera at all.
    bool usesCamera() const { return frame || inViewMargin || thin; }
    bool operator==(const ViewOptions&) const = default;
};

inline constexpr double kDefaultViewMargin = 0.1;

// The fields as typed.
struct ViewForm {
    bool frame = false;
    bool inView = false;
    std::string inViewMargin = "0.1";
    // Both empty: no thinning.
    std::string thinNear{};
    std::string thinFar{};
    // "X,Y,Z,LX,LY,LZ" or with ",ANGLE"; empty for the scene's own.
    std::string camera{};
    std::string aspect = "4:3";
    bool operator==(const ViewForm&) const = default;
};

std::optional<RunError> ReadView(const ViewForm& form, ViewOptions& options);
ViewForm ViewFormOf(const ViewOptions& options);

// The camera "X,Y,Z,LX,LY,LZ[,ANGLE]"; nothing when it is not that.
std::optional<GivenCamera> ParseGivenCamera(std::string_view text);
std::string GivenCameraText(const GivenCamera& camera);
// "W:H" of two numbers above 0; nothing when it is not that.
std::optional<PictureAspect> ParseAspect(std::string_view text);
std::string AspectText(const PictureAspect& aspect);

// The placement comment's words for the options that differ from their defaults, each after a blank.
std::string ViewRecord(const ViewOptions& options);

}  // namespace scatterwright
