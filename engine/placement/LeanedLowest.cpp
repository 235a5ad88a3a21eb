/*
 * Finds how low an object's points reach once a copy is scaled and leaned. CornersOf supplies the
 * eight corners of a box, and LowestHeight puts each point given through ScaledAndLeaned and keeps
 * the smallest y.
 */
#include "engine/placement/LeanedLowest.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace scatterwright {

namespace {

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

// POV-Ray's "rotate < 0, angle, 0 >": x' = x cos + z sin, z' = z cos - x sin.
Position TurnedAboutY(const Position& p, double degrees)
{
    const double c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
    return {p.x * c + p.z * s, p.y, p.z * c - p.x * s};
}

// POV-Ray's "rotate < angle, 0, 0 >": y' = y cos - z sin, z' = y sin + z cos.
Position TurnedAboutX(const Position& p, double degrees)
{
    const double c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
    return {p.x, p.y * c - p.z * s, p.y * s + p.z * c};
}

}  // namespace

std::vector<Position> CornersOf(const ObjectExtent& extent)
{
    std::vector<Position> corners;
    for (double x : {extent.lowest.x, extent.highest.x})
        for (double y : {extent.lowest.y, extent.highest.y})
            for (double z : {extent.lowest.z, extent.highest.z})
                corners.push_back({x, y, z});
    return corners;
}

Position ScaledAndLeaned(const Position& point, double width, double height, const std::optional<CopyLean>& lean)
{
    Position p{point.x * width, point.y * height, point.z * width};
    // Turning back by the direction, tilting about x and turning forward again tips the object
    // towards that direction without spinning it. With direction 90 and angle 90, the point (0, 1,
    // 0) stays put, tilts to (0, 0, 1) and ends at (1, 0, 0).
    if (lean)
        p = TurnedAboutY(TurnedAboutX(TurnedAboutY(p, -lean->direction), lean->angle), lean->direction);
    return p;
}

double LowestHeight(const std::vector<Position>& points, double width, double height,
                    const std::optional<CopyLean>& lean)
{
    // With no points the result stays infinity.
    double lowest = std::numeric_limits<double>::infinity();
    for (const Position& point : points)
        lowest = std::min(lowest, ScaledAndLeaned(point, width, height, lean).y);
    return lowest;
}

}  // namespace scatterwright
