#pragma once
// Where and how one copy of the object stands: the transform its block is
// written with, held as the steps POV-Ray applies in turn. The text written
// and every question about the placed copy (its lowest point, its footprint
// across the ground, its extent in space) come from these same steps, so that
// they cannot disagree.

#include "engine/run/CopyVariety.h"
#include "engine/run/Position.h"
#include "engine/run/ReplicationSettings.h"
#include "engine/run/TurnAxes.h"
#include "engine/run/UpAxis.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace scatterwright {

struct CopyValues;

// A point across the ground: x and z of the placement's frame, where up is y.
using GroundPoint = std::array<double, 2>;

// The outline the placed copy's points cover across the ground: their convex
// hull, counter-clockwise, and its box.
struct Footprint {
    std::vector<GroundPoint> outline;
    GroundPoint lowest{};
    GroundPoint highest{};
};

// One transform line: "scale", "rotate" or "translate" with three numbers,
// or "matrix" with twelve. Each number is written whole or as its shortest decimal.
struct PoseStep {
    enum class Kind : std::uint8_t { Scale, Rotate, Translate, Matrix };
    Kind kind = Kind::Translate;
    // Bit i: numbers[i] is a whole number and is written as one.
    std::uint16_t whole = 0;
    std::array<double, 12> numbers{};

    std::size_t count() const { return kind == Kind::Matrix ? 12 : 3; }
    bool isWhole(std::size_t i) const { return (whole >> i) & 1u; }
};

class CopyPose final {
public:
    // A stretch, three turns, a size, a lean's three turns; then a translate, or a translate and a matrix.
    static constexpr std::size_t kMostSteps = 10;

    // The steps as the copy's block writes them, in the scene's own frame.
    struct Written {
        std::array<PoseStep, kMostSteps> steps{};
        std::size_t count = 0;
        std::span<const PoseStep> all() const { return {steps.data(), count}; }
    };

    // The pose a copy's drawn values give it: its stretch, its turns about the
    // axes in turn, its size, its lean, and last the translate to its drawn
    // position; all in the placement's frame, which the settings' up axis
    // turns back into the scene's when the block is written.
    static CopyPose Of(const CopyValues& values, const ReplicationSettings& settings, const TurnAxes& turn);

    // The translate to a new position, as drawn: whole numbers, or with position decimals.
    void moveTo(double x, double y, double z);
    // The translate's height replaced by one that need not be whole: resting on the floor or on an object.
    void standAtHeight(double height);
    // In place of the translate, a copy turned to the surface it stands on:
    // lifted by `lift` along its own up axis, then turned by the matrix's nine
    // numbers (the images of x, y and z) and moved to `at`.
    void alignTo(double lift, const std::array<double, 9>& turn, const Position& at);

    // The steps in the placement's frame, where up is y: what every question about the copy is answered from.
    std::span<const PoseStep> steps() const { return {m_steps.data(), m_count}; }
    // The same steps in the scene's frame, each turned by the up axis alone.
    Written written() const;

    // The point of the object as the whole transform places it in the scene.
    Position placed(const Position& point) const;
    // The same before the last steps that move it to its place: the shape the
    // copy takes about its own origin.
    Position shaped(const Position& point) const;
    // Where the copy's origin ends up.
    Position origin() const { return placed({0, 0, 0}); }
    // The whole transform as the numbers of POV-Ray's matrix < >: the images
    // of x, y and z, then the move, so that POV-Ray can place points as the copy stands.
    std::array<double, 12> matrix() const;
    // The most the shape stretches any length (the transform's largest
    // singular value): no point of the object lies farther from the copy's
    // origin than this times its distance from the object's own origin.
    double largestStretch() const;

    // The height of the lowest of the points, shaped (before the copy is moved
    // to its place): what resting on a ground must lift the copy by.
    double lowestShaped(std::span<const Position> points) const;
    // The farthest the placed points reach across the ground from the copy's origin.
    double reachAcross(std::span<const Position> points) const;
    // The farthest the placed points lie from the copy's origin in space.
    double reachInSpace(std::span<const Position> points) const;
    Footprint footprintOf(std::span<const Position> points) const;
    // The box round the placed points: lowest corner, highest corner.
    std::array<Position, 2> extentOf(std::span<const Position> points) const;

private:
    void add(const PoseStep& step) { m_steps[m_count++] = step; }

    std::array<PoseStep, kMostSteps> m_steps{};
    std::uint8_t m_count = 0;
    // Steps from here on move the shaped copy to its place.
    std::uint8_t m_placing = 0;
    UpAxis m_up;
};

// The eight corners of a box given by its lowest and highest corners.
std::array<Position, 8> CornersOf(const Position& lowest, const Position& highest);

// The scale POV-Ray applies for a written component: it renders 0 as 1.
inline double AppliedComponent(double written) { return written == 0 ? 1 : written; }

}  // namespace scatterwright
