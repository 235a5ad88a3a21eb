#include "engine/placement/CameraView.h"

#include "engine/run/DecimalText.h"
#include "engine/run/SpaceVector.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace scatterwright {

namespace {

// The share of the picture's half-width and half-height the framed points take at most.
constexpr double kFill = 0.9;

std::array<Position, 8> Corners(const SolidBox& box)
{
    std::array<Position, 8> corners;
    for (int i = 0; i < 8; ++i)
        corners[static_cast<std::size_t>(i)] = box.corner + ((i & 1) ? box.edges[0] : Position{})
                                               + ((i & 2) ? box.edges[1] : Position{})
                                               + ((i & 4) ? box.edges[2] : Position{});
    return corners;
}

// Where the ray from origin along direction passes through the box, as
// multiples of direction from origin; nothing when it misses the box.
std::optional<std::pair<double, double>> RayThroughBox(const SolidBox& box, const Position& origin,
                                                        const Position& direction)
{
    const Basis3 basis{box.edges[0], box.edges[1], box.edges[2]};
    Position start, along;
    if (!CoordinatesIn(basis, origin - box.corner, start) || !CoordinatesIn(basis, direction, along))
        return std::nullopt;
    double from = 0, to = std::numeric_limits<double>::infinity();
    const double starts[] = {start.x, start.y, start.z}, alongs[] = {along.x, along.y, along.z};
    for (int i = 0; i < 3; ++i) {
        if (alongs[i] == 0) {
            if (starts[i] < 0 || starts[i] > 1)
                return std::nullopt;
            continue;
        }
        double enter = (0 - starts[i]) / alongs[i], leave = (1 - starts[i]) / alongs[i];
        if (enter > leave)
            std::swap(enter, leave);
        from = std::max(from, enter);
        to = std::min(to, leave);
        if (from > to)
            return std::nullopt;
    }
    return std::pair{from, to};
}

std::string VectorText(const Position& v)
{
    return "<" + ShortestDecimal(ToFifteenDigits(v.x)) + ", " + ShortestDecimal(ToFifteenDigits(v.y)) + ", "
           + ShortestDecimal(ToFifteenDigits(v.z)) + ">";
}

}  // namespace

SolidBox AxisBox(const Position& lowest, const Position& highest)
{
    return {lowest, {Position{highest.x - lowest.x, 0, 0}, {0, highest.y - lowest.y, 0}, {0, 0, highest.z - lowest.z}}};
}

CameraView::CameraView(const CameraRays& rays, double margin)
    : m_rays(rays),
      m_halfWidth(0.5 + margin),
      m_halfHeight(0.5 + margin * Length(rays.right) / Length(rays.up))
{}

Position CameraView::cameraCoordinates(const Position& point) const
{
    Position coordinates{-1, 0, 0};
    CoordinatesIn({m_rays.direction, m_rays.right, m_rays.up}, point - m_rays.location, coordinates);
    return coordinates;
}

bool CameraView::sees(const Position& point) const
{
    const Position c = cameraCoordinates(point);
    return c.x > 0 && std::fabs(c.y) <= m_halfWidth * c.x && std::fabs(c.z) <= m_halfHeight * c.x;
}

bool CameraView::clipSegment(const Position& p, const Position& q, double& from, double& to) const
{
    const Position a = cameraCoordinates(p), b = cameraCoordinates(q);
    // Each side of the view as g(point) <= 0, linear along the segment.
    const auto sides = [this](const Position& c) {
        return std::array<double, 5>{-c.x, c.y - m_halfWidth * c.x, -c.y - m_halfWidth * c.x,
                                     c.z - m_halfHeight * c.x, -c.z - m_halfHeight * c.x};
    };
    const std::array<double, 5> ga = sides(a), gb = sides(b);
    from = 0;
    to = 1;
    for (std::size_t i = 0; i < ga.size(); ++i) {
        const double change = gb[i] - ga[i];
        if (change == 0) {
            if (ga[i] > 0)
                return false;
            continue;
        }
        const double crossing = -ga[i] / change;
        if (change > 0)
            to = std::min(to, crossing);
        else
            from = std::max(from, crossing);
        if (from > to)
            return false;
    }
    return true;
}

std::optional<std::array<Position, 2>> CameraView::seenExtent(const SolidBox& box) const
{
    std::optional<std::array<Position, 2>> extent;
    const auto take = [&extent](const Position& p) {
        if (!extent) {
            extent = std::array<Position, 2>{p, p};
            return;
        }
        (*extent)[0] = {std::min((*extent)[0].x, p.x), std::min((*extent)[0].y, p.y), std::min((*extent)[0].z, p.z)};
        (*extent)[1] = {std::max((*extent)[1].x, p.x), std::max((*extent)[1].y, p.y), std::max((*extent)[1].z, p.z)};
    };
    // The seen part of a box is bounded by where its edges enter and leave
    // the view and where the view's four corner rays cross it.
    const std::array<Position, 8> corners = Corners(box);
    for (int i = 0; i < 8; ++i)
        for (int edge = 0; edge < 3; ++edge) {
            if (i & (1 << edge))
                continue;
            const Position p = corners[static_cast<std::size_t>(i)];
            const Position q = corners[static_cast<std::size_t>(i | (1 << edge))];
            double from = 0, to = 0;
            if (clipSegment(p, q, from, to)) {
                take(p + from * (q - p));
                take(p + to * (q - p));
            }
        }
    for (const double across : {-m_halfWidth, m_halfWidth})
        for (const double upward : {-m_halfHeight, m_halfHeight}) {
            const Position ray = m_rays.direction + across * m_rays.right + upward * m_rays.up;
            const auto through = RayThroughBox(box, m_rays.location, ray);
            if (!through)
                continue;
            const auto [from, to] = *through;
            take(m_rays.location + from * ray);
            take(m_rays.location + to * ray);
        }
    return extent;
}

bool CameraView::seesPart(const SolidBox& box) const { return seenExtent(box).has_value(); }

CameraRays FramingRays(const CameraRays& looking, std::span<const Ball> balls)
{
    const Position& d = looking.direction;
    const Position& r = looking.right;
    const Position& u = looking.up;
    const double det = Dot(d, Cross(r, u));
    if (std::fabs(det) < 1e-300)
        return looking;
    // How a point's coordinates along the direction, right and up change with the point.
    const Position alongRow = (1 / det) * Cross(r, u), acrossRow = (1 / det) * Cross(u, d),
                   upRow = (1 / det) * Cross(d, r);
    const double half = 0.5 * kFill;
    // Each side of the picture as a linear function of the point, and how fast it grows: a
    // ball is within the side where the function at its centre plus its radius times that stays below 0.
    const Position sides[] = {acrossRow - half * alongRow, -1 * acrossRow - half * alongRow, upRow - half * alongRow,
                              -1 * upRow - half * alongRow};
    double farthest[4] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    double nearest = HUGE_VAL;
    for (const Ball& ball : balls) {
        for (int side = 0; side < 4; ++side)
            farthest[side] = std::max(farthest[side], Dot(sides[side], ball.centre) + ball.radius * Length(sides[side]));
        nearest = std::min(nearest, Dot(alongRow, ball.centre) - ball.radius * Length(alongRow));
    }
    const auto [h1, h2, g1, g2] = farthest;
    // The farthest back of the two places that fit the balls across and up, centred on both.
    double along = std::min(-(h1 + h2) / (2 * half), -(g1 + g2) / (2 * half));
    // A camera inside a copy sees none of it whole: stay a little in front of the nearest.
    along = std::min(along, nearest - 1e-6 * (std::fabs(nearest) + 1));
    CameraRays framed = looking;
    framed.location = along * d + ((h1 - h2) / 2) * r + ((g1 - g2) / 2) * u;
    return framed;
}

SceneCamera CameraFromTheFront(const Position& areaLowest, const Position& areaHighest, double aspect)
{
    const Position centre = 0.5 * (areaLowest + areaHighest);
    const double slope = std::tan(30 * std::numbers::pi / 180);
    // Any place on the line of sight will do: the framing moves along it.
    return CameraLookingAt(centre + Position{0, slope, -1}, centre, std::nullopt, aspect);
}

std::vector<std::string> CameraStatementLines(const SceneCamera& camera, double aspect)
{
    const CameraRays& rays = camera.rays;
    std::vector<std::string> lines{
        "// The scatter's camera, which sees every copy: POV-Ray renders with the last camera of a scene.",
        "camera {",
        "  perspective",
        "  location " + VectorText(rays.location),
        "  direction " + VectorText(rays.direction),
        camera.rightFromImage ? "  right " + VectorText((1 / aspect) * rays.right) + "*image_width/image_height"
                              : "  right " + VectorText(rays.right),
        "  up " + VectorText(rays.up),
    };
    if (camera.angle)
        lines.push_back("  angle " + ShortestDecimal(ToFifteenDigits(*camera.angle)));
    lines.push_back("}");
    return lines;
}

}  // namespace scatterwright
