#include "engine/run/UpAxis.h"

#include "engine/run/CopyPose.h"
#include "engine/system/Utf8AndBlanks.h"

namespace scatterwright {

namespace {

// -v, but 0 for 0: a turn of no angle is written as 0, never as -0.
double Negated(double v) { return v == 0 ? 0 : -v; }

// Bit i of a step's whole numbers for the scene's components from the
// placement's: x stays, the scene's y is the placement's z, its z the placement's y.
std::uint16_t SceneWhole(std::uint16_t whole)
{
    const auto bit = [whole](unsigned i) { return static_cast<std::uint16_t>((whole >> i) & 1u); };
    return static_cast<std::uint16_t>((whole & ~0b111u) | bit(0) | (bit(2) << 1) | (bit(1) << 2));
}

}  // namespace

Position UpAxis::toPlacement(const Position& scene) const
{
    return z ? Position{scene.x, scene.z, Negated(scene.y)} : scene;
}

Position UpAxis::toScene(const Position& placement) const
{
    return z ? Position{placement.x, Negated(placement.z), placement.y} : placement;
}

TurnAxes UpAxis::toPlacement(const TurnAxes& scene) const
{
    return z ? TurnAxes{scene.x, scene.z, scene.y} : scene;
}

std::array<double, 9> UpAxis::toScene(const std::array<double, 9>& placement) const
{
    if (!z)
        return placement;
    // The scene's x, y and z are the placement's x, -z and y; each image is
    // then moved back into the scene's frame.
    const Position x = toScene(Position{placement[0], placement[1], placement[2]});
    const Position y = toScene(Position{Negated(placement[6]), Negated(placement[7]), Negated(placement[8])});
    const Position up = toScene(Position{placement[3], placement[4], placement[5]});
    return {x.x, x.y, x.z, y.x, y.y, y.z, up.x, up.y, up.z};
}

PoseStep UpAxis::toScene(const PoseStep& placement) const
{
    if (!z)
        return placement;
    PoseStep scene = placement;
    const auto& n = placement.numbers;
    switch (placement.kind) {
    case PoseStep::Kind::Scale:
        scene.numbers[1] = n[2];
        scene.numbers[2] = n[1];
        break;
    case PoseStep::Kind::Rotate:
        // Each of a pose's turns is about one axis: a turn about the
        // placement's y is one about the scene's z, and one about its z one
        // about the scene's y the other way round.
        scene.numbers[1] = Negated(n[2]);
        scene.numbers[2] = n[1];
        break;
    case PoseStep::Kind::Translate: {
        const Position at = toScene(Position{n[0], n[1], n[2]});
        scene.numbers[0] = at.x;
        scene.numbers[1] = at.y;
        scene.numbers[2] = at.z;
        break;
    }
    case PoseStep::Kind::Matrix: {
        std::array<double, 9> linear;
        std::copy(n.begin(), n.begin() + 9, linear.begin());
        linear = toScene(linear);
        std::copy(linear.begin(), linear.end(), scene.numbers.begin());
        const Position at = toScene(Position{n[9], n[10], n[11]});
        scene.numbers[9] = at.x;
        scene.numbers[10] = at.y;
        scene.numbers[11] = at.z;
        return scene;
    }
    }
    scene.whole = SceneWhole(placement.whole);
    return scene;
}

std::optional<UpAxis> ParseUpAxis(std::string_view text)
{
    const std::string_view letter = TrimBlanks(text);
    if (letter == "y" || letter == "Y")
        return UpAxis::Y();
    if (letter == "z" || letter == "Z")
        return UpAxis::Z();
    return std::nullopt;
}

}  // namespace scatterwright
