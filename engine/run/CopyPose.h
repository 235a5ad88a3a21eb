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

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace scatterwright {

struct CopyValues;

// The scene's up axis: heights are measured along it, and the ground lies
// across it. The program's scenes stand on y.
struct UpAxis {
    int index = 1;  // 0, 1 or 2: the coordinate heights are taken from

    double heightOf(const Position& p) const { return index == 0 ? p.x : index == 1 ? p.y : p.z; }
    // The two coordinates across the ground, in the order x, y, z leaves them.
    std::array<double, 2> acrossOf(const Position& p) const
    {
        if (index == 0)
            return {p.y, p.z};
        if (index == 1)
            return {p.x, p.z};
        return {p.x, p.y};
    }
    bool operator==(const UpAxis&) const = default;
};

// A point across the ground, in the up axis's two other coordinates.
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
    // The pose a copy's drawn values give it: its stretch, its turns about the
    // axes in turn, its size, its lean, and last the translate to its drawn position.
    static CopyPose Of(const CopyValues& values, const ReplicationSettings& settings, const TurnAxes& turn);

    // The translate to a new position, as drawn: whole numbers, or with position decimals.
    void moveTo(double x, double y, double z);
    // The translate's height replaced by one that need not be whole: resting on the floor or on an object.
    void standAtHeight(double height);
    // In place of the translate, a copy turned to the surface it stands on:
    // lifted by `lift` along its own up axis, then turned by the matrix's nine
    // numbers (the images of x, y and z) and moved to `at`.
    void alignTo(double lift, const std::array<double, 9>& turn, const Position& at);

    std::span<const PoseStep> steps() const { return {m_steps.data(), m_count}; }

    // The point of the object as the whole transform places it in the scene.
    Position placed(const Position& point) const;
    // The same before the last steps that move it to its place: the shape the
    // copy takes about its own origin.
    Position shaped(const Position& point) const;
    // Where the copy's origin ends up.
    Position origin() const { return placed({0, 0, 0}); }

    // The height of the lowest of the points, shaped (before the copy is moved
    // to its place): what resting on a ground must lift the copy by.
    double lowestShaped(std::span<const Position> points, UpAxis up = {}) const;
    // The farthest the placed points reach across the ground from the copy's origin.
    double reachAcross(std::span<const Position> points, UpAxis up = {}) const;
    // The farthest the placed points lie from the copy's origin in space.
    double reachInSpace(std::span<const Position> points) const;
    Footprint footprintOf(std::span<const Position> points, UpAxis up = {}) const;
    // The box round the placed points: lowest corner, highest corner.
    std::array<Position, 2> extentOf(std::span<const Position> points) const;

private:
    void add(const PoseStep& step) { m_steps[m_count++] = step; }

    // A stretch, three turns, a size, a lean's three turns; then a translate, or a translate and a matrix.
    std::array<PoseStep, 10> m_steps{};
    std::uint8_t m_count = 0;
    // Steps from here on move the shaped copy to its place.
    std::uint8_t m_placing = 0;
};

// The eight corners of a box given by its lowest and highest corners.
std::array<Position, 8> CornersOf(const Position& lowest, const Position& highest);

// The scale POV-Ray applies for a written component: it renders 0 as 1.
inline double AppliedComponent(double written) { return written == 0 ? 1 : written; }

}  // namespace scatterwright
