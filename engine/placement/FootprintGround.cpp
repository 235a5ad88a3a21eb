#include "engine/placement/FootprintGround.h"

#include <algorithm>
#include <cmath>

namespace scatterwright {

namespace {

// How far outside the outline a trace may start and still count as under it:
// the corners POV-Ray placed and those placed here differ in their last digits.
double Tolerance(const Footprint& footprint)
{
    return 1e-7 * (std::hypot(footprint.highest[0] - footprint.lowest[0], footprint.highest[1] - footprint.lowest[1])
                   + 1);
}

double DistanceToSegment(const GroundPoint& p, const GroundPoint& a, const GroundPoint& b)
{
    const double dx = b[0] - a[0], dz = b[1] - a[1];
    const double length2 = dx * dx + dz * dz;
    const double t = length2 > 0 ? std::clamp(((p[0] - a[0]) * dx + (p[1] - a[1]) * dz) / length2, 0.0, 1.0) : 0;
    return std::hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dz);
}

// Whether p lies in the counter-clockwise convex outline, or within tolerance of its edge.
bool Inside(const std::vector<GroundPoint>& outline, const GroundPoint& p, double tolerance)
{
    if (outline.size() < 3) {
        if (outline.empty())
            return false;
        return DistanceToSegment(p, outline.front(), outline.back()) <= tolerance;
    }
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const GroundPoint& a = outline[i];
        const GroundPoint& b = outline[(i + 1) % outline.size()];
        const double cross = (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]);
        if (cross < -tolerance * std::hypot(b[0] - a[0], b[1] - a[1]))
            return false;
    }
    return true;
}

}  // namespace

std::optional<GroundUnderFootprint> GroundUnderFootprint::Of(const Footprint& footprint, const FootprintTraces& traces,
                                                             double copyHeight)
{
    const double tolerance = Tolerance(footprint);
    GroundUnderFootprint ground;
    for (const FootprintTrace& trace : traces.traces) {
        if (!Inside(footprint.outline, trace.at, tolerance))
            continue;
        if (!trace.height)
            return std::nullopt;
        ground.m_points.push_back({trace.at[0], *trace.height, trace.at[1]});
    }
    if (ground.m_points.empty())
        return std::nullopt;

    // The least-squares plane through the points, about their centre.
    Position& c = ground.m_centre;
    for (const Position& p : ground.m_points)
        c = {c.x + p.x, c.y + p.y, c.z + p.z};
    const double n = static_cast<double>(ground.m_points.size());
    c = {c.x / n, c.y / n, c.z / n};
    double xx = 0, xz = 0, zz = 0, xy = 0, zy = 0;
    for (const Position& p : ground.m_points) {
        const double dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
        xx += dx * dx;
        xz += dx * dz;
        zz += dz * dz;
        xy += dx * dy;
        zy += dz * dy;
    }
    const double det = xx * zz - xz * xz;
    const double spread = xx + zz;
    const bool fitsPlane = spread > 0 && det > 1e-9 * spread * spread;
    if (fitsPlane) {
        ground.m_slopeX = (xy * zz - zy * xz) / det;
        ground.m_slopeZ = (zy * xx - xy * xz) / det;
        const double length = std::sqrt(ground.m_slopeX * ground.m_slopeX + ground.m_slopeZ * ground.m_slopeZ + 1);
        ground.m_normal = {-ground.m_slopeX / length, 1 / length, -ground.m_slopeZ / length};
    }

    // A step between neighbouring traces that the plane does not explain, as
    // high as half the copy and rising two for one beyond the plane's own
    // slope, is an edge the copy would hang over, not a bend or a bump of the ground.
    const double spacing = 1.5 * traces.spacing;
    const double drop = std::max(copyHeight / 2, traces.spacing);
    for (std::size_t i = 0; i < ground.m_points.size(); ++i)
        for (std::size_t j = i + 1; j < ground.m_points.size(); ++j) {
            const Position& a = ground.m_points[i];
            const Position& b = ground.m_points[j];
            if (std::hypot(a.x - b.x, a.z - b.z) > spacing)
                continue;
            const double step = (a.y - b.y) - (ground.planeHeight(a.x, a.z) - ground.planeHeight(b.x, b.z));
            if (std::fabs(step) > std::max(drop, 2 * std::hypot(a.x - b.x, a.z - b.z)))
                return std::nullopt;
        }

    ground.m_top = -HUGE_VAL;
    for (const Position& p : ground.m_points)
        ground.m_top = std::max(ground.m_top, p.y);
    // A corner of the outline no trace started at (a turned copy's outline
    // lies inside its box's; a redraw's grid was laid before its copy was
    // known) takes the ground there between the grid's traces about it: on a
    // slope a corner is where the ground under the copy is highest, and a
    // corner over the surface's edge reaches past it.
    for (const GroundPoint& corner : footprint.outline) {
        const bool traced = std::any_of(ground.m_points.begin(), ground.m_points.end(), [&](const Position& p) {
            return std::hypot(p.x - corner[0], p.z - corner[1]) <= 10 * tolerance;
        });
        if (traced)
            continue;
        const auto height = traces.heightAt(corner);
        if (!height)
            return std::nullopt;
        ground.m_top = std::max(ground.m_top, *height);
    }
    return ground;
}

std::size_t GroundUnderFootprint::TracesUnder(const Footprint& footprint, const FootprintTraces& traces)
{
    const double tolerance = Tolerance(footprint);
    return static_cast<std::size_t>(std::count_if(traces.traces.begin(), traces.traces.end(), [&](const FootprintTrace& t) {
        return Inside(footprint.outline, t.at, tolerance);
    }));
}

double GroundUnderFootprint::planeHeight(double x, double z) const
{
    return m_centre.y + m_slopeX * (x - m_centre.x) + m_slopeZ * (z - m_centre.z);
}

}  // namespace scatterwright
