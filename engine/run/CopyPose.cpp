#include "engine/run/CopyPose.h"

#include "engine/run/ObjectBlock.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace scatterwright {

namespace {

constexpr std::uint16_t kAllWhole = 0b111;

PoseStep Step(PoseStep::Kind kind, std::uint16_t whole, double a, double b, double c)
{
    PoseStep step;
    step.kind = kind;
    step.whole = whole;
    step.numbers[0] = a;
    step.numbers[1] = b;
    step.numbers[2] = c;
    return step;
}

// A transform p -> a p + b, with a's rows applied to p's column, composed from
// the steps once so that many points cost one product each.
struct Affine {
    double a[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double b[3] = {0, 0, 0};

    // This transform followed by the linear map l and then the move c.
    void then(const double (&l)[3][3], const double (&c)[3])
    {
        double na[3][3];
        double nb[3];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                na[i][j] = l[i][0] * a[0][j] + l[i][1] * a[1][j] + l[i][2] * a[2][j];
            nb[i] = l[i][0] * b[0] + l[i][1] * b[1] + l[i][2] * b[2] + c[i];
        }
        std::copy(&na[0][0], &na[0][0] + 9, &a[0][0]);
        std::copy(nb, nb + 3, b);
    }

    Position operator()(const Position& p) const
    {
        return {a[0][0] * p.x + a[0][1] * p.y + a[0][2] * p.z + b[0],
                a[1][0] * p.x + a[1][1] * p.y + a[1][2] * p.z + b[1],
                a[2][0] * p.x + a[2][1] * p.y + a[2][2] * p.z + b[2]};
    }
};

constexpr double kNoMove[3] = {0, 0, 0};

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

// POV-Ray's rotate < a, b, c >: about X by a, then Y by b, then Z by c, each
// as its rotation matrix of source/core/math/matrix.cpp turns a point.
void Rotate(Affine& affine, const std::array<double, 12>& angles)
{
    if (angles[0] != 0) {
        const double c = std::cos(Radians(angles[0])), s = std::sin(Radians(angles[0]));
        affine.then({{1, 0, 0}, {0, c, -s}, {0, s, c}}, kNoMove);
    }
    if (angles[1] != 0) {
        const double c = std::cos(Radians(angles[1])), s = std::sin(Radians(angles[1]));
        affine.then({{c, 0, s}, {0, 1, 0}, {-s, 0, c}}, kNoMove);
    }
    if (angles[2] != 0) {
        const double c = std::cos(Radians(angles[2])), s = std::sin(Radians(angles[2]));
        affine.then({{c, -s, 0}, {s, c, 0}, {0, 0, 1}}, kNoMove);
    }
}

void Apply(Affine& affine, const PoseStep& step)
{
    const auto& n = step.numbers;
    switch (step.kind) {
    case PoseStep::Kind::Scale:
        affine.then({{AppliedComponent(n[0]), 0, 0}, {0, AppliedComponent(n[1]), 0}, {0, 0, AppliedComponent(n[2])}},
                    kNoMove);
        return;
    case PoseStep::Kind::Rotate: Rotate(affine, n); return;
    case PoseStep::Kind::Translate: affine.then({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {n[0], n[1], n[2]}); return;
    case PoseStep::Kind::Matrix:
        // POV-Ray's matrix < ... > maps (x, y, z) to x * row 1 + y * row 2 + z * row 3 + row 4.
        affine.then({{n[0], n[3], n[6]}, {n[1], n[4], n[7]}, {n[2], n[5], n[8]}}, {n[9], n[10], n[11]});
        return;
    }
}

Affine Composed(std::span<const PoseStep> steps)
{
    Affine affine;
    for (const PoseStep& step : steps)
        Apply(affine, step);
    return affine;
}

GroundPoint AcrossOf(const Position& p) { return {p.x, p.z}; }

double Cross(const GroundPoint& o, const GroundPoint& a, const GroundPoint& b)
{
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Andrew's monotone chain: the hull counter-clockwise, without collinear points.
std::vector<GroundPoint> ConvexHull(std::vector<GroundPoint> points)
{
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3)
        return points;
    std::vector<GroundPoint> hull(2 * points.size());
    std::size_t k = 0;
    for (const GroundPoint& p : points) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

}  // namespace

CopyPose CopyPose::Of(const CopyValues& values, const ReplicationSettings& settings, const TurnAxes& turn)
{
    CopyPose pose;
    pose.m_up = settings.Up;
    const CopyVariety& variety = values.variety;
    // Sizes with decimals, stretched heights and copies shrunk towards their
    // cluster's edge are written as their shortest decimals.
    const bool varietyScale = variety.size || variety.stretch || values.clusterScale != 1;
    PoseStep scale;
    if (varietyScale) {
        const double width = ShrunkScale(WidthScale(variety, settings, values.s), values.clusterScale);
        scale = Step(PoseStep::Kind::Scale, 0, width,
                     ShrunkScale(HeightScale(variety, settings, values.s), values.clusterScale), width);
    }
    // A stretched copy grows along its own height before it is turned.
    const bool scaleFirst = variety.stretch.has_value();
    if (scaleFirst)
        pose.add(scale);
    if (settings.RandomObjectRotation) {
        // One rotation statement about each axis in turn.
        if (turn.x)
            pose.add(Step(PoseStep::Kind::Rotate, kAllWhole, values.rx, 0, 0));
        if (turn.y)
            pose.add(Step(PoseStep::Kind::Rotate, kAllWhole, 0, values.ry, 0));
        if (turn.z)
            pose.add(Step(PoseStep::Kind::Rotate, kAllWhole, 0, 0, values.rz));
    }
    if (varietyScale && !scaleFirst)
        pose.add(scale);
    else if (settings.RandomObjectSizes && !varietyScale)
        pose.add(Step(PoseStep::Kind::Scale, kAllWhole, values.s, values.s, values.s));
    // The lean: a turn about Y to its direction, the lean about X, and the
    // turn back, so that it adds no turn of its own.
    if (variety.lean) {
        pose.add(Step(PoseStep::Kind::Rotate, 0b101, 0, -variety.lean->direction, 0));
        pose.add(Step(PoseStep::Kind::Rotate, 0b110, variety.lean->angle, 0, 0));
        pose.add(Step(PoseStep::Kind::Rotate, 0b101, 0, variety.lean->direction, 0));
    }
    pose.m_placing = pose.m_count;
    pose.moveTo(values.x, values.y, values.z);
    return pose;
}

void CopyPose::moveTo(double x, double y, double z)
{
    m_count = m_placing;
    // A position of decimals is written as its shortest decimals, a whole one as ever.
    const auto whole = [](double v, unsigned bit) {
        return static_cast<std::int16_t>(v) == v ? static_cast<std::uint16_t>(1u << bit) : std::uint16_t{0};
    };
    add(Step(PoseStep::Kind::Translate, static_cast<std::uint16_t>(whole(x, 0) | whole(y, 1) | whole(z, 2)), x, y, z));
}

void CopyPose::standAtHeight(double height)
{
    PoseStep& translate = m_steps[m_placing];
    translate.numbers[1] = height;
    translate.whole &= static_cast<std::uint16_t>(~0b010u);
}

void CopyPose::alignTo(double lift, const std::array<double, 9>& turn, const Position& at)
{
    m_count = m_placing;
    add(Step(PoseStep::Kind::Translate, 0b101, 0, lift, 0));
    PoseStep matrix;
    matrix.kind = PoseStep::Kind::Matrix;
    std::copy(turn.begin(), turn.end(), matrix.numbers.begin());
    matrix.numbers[9] = at.x;
    matrix.numbers[10] = at.y;
    matrix.numbers[11] = at.z;
    add(matrix);
}

CopyPose::Written CopyPose::written() const
{
    Written written;
    for (const PoseStep& step : steps())
        written.steps[written.count++] = m_up.toScene(step);
    return written;
}

Position CopyPose::placed(const Position& point) const { return Composed(steps())(point); }

Position CopyPose::shaped(const Position& point) const { return Composed(steps().first(m_placing))(point); }

std::array<double, 12> CopyPose::matrix() const
{
    const Affine place = Composed(steps());
    std::array<double, 12> numbers{};
    for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < 3; ++i)
            numbers[3 * axis + i] = place.a[i][axis];
    for (int i = 0; i < 3; ++i)
        numbers[9 + i] = place.b[i];
    return numbers;
}

double CopyPose::largestStretch() const
{
    const Affine place = Composed(steps());
    double m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = place.a[0][i] * place.a[0][j] + place.a[1][i] * place.a[1][j] + place.a[2][i] * place.a[2][j];
    // The largest eigenvalue of the symmetric A^T A, in closed form (Smith's
    // trigonometric solution of its characteristic cubic).
    const double off = m[0][1] * m[0][1] + m[0][2] * m[0][2] + m[1][2] * m[1][2];
    const double q = (m[0][0] + m[1][1] + m[2][2]) / 3;
    double largest = std::max({m[0][0], m[1][1], m[2][2]});
    if (off > 0) {
        const double p2 = (m[0][0] - q) * (m[0][0] - q) + (m[1][1] - q) * (m[1][1] - q) + (m[2][2] - q) * (m[2][2] - q)
                          + 2 * off;
        const double p = std::sqrt(p2 / 6);
        double b[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                b[i][j] = (m[i][j] - (i == j ? q : 0)) / p;
        const double det = b[0][0] * (b[1][1] * b[2][2] - b[1][2] * b[2][1])
                           - b[0][1] * (b[1][0] * b[2][2] - b[1][2] * b[2][0])
                           + b[0][2] * (b[1][0] * b[2][1] - b[1][1] * b[2][0]);
        const double phi = std::acos(std::clamp(det / 2, -1.0, 1.0)) / 3;
        largest = q + 2 * p * std::cos(phi);
    }
    // A part in a million above it keeps the bound a bound through the rounding of the steps above.
    return std::sqrt(std::max(largest, 0.0)) * (1 + 1e-6);
}

double CopyPose::lowestShaped(std::span<const Position> points) const
{
    const Affine shape = Composed(steps().first(m_placing));
    double lowest = std::numeric_limits<double>::infinity();
    for (const Position& point : points)
        lowest = std::min(lowest, shape(point).y);
    return lowest;
}

double CopyPose::reachAcross(std::span<const Position> points) const
{
    const Affine place = Composed(steps());
    const GroundPoint centre = AcrossOf(place({0, 0, 0}));
    double farthest = 0;
    for (const Position& point : points) {
        const GroundPoint at = AcrossOf(place(point));
        farthest = std::max(farthest, std::hypot(at[0] - centre[0], at[1] - centre[1]));
    }
    return farthest;
}

double CopyPose::reachInSpace(std::span<const Position> points) const
{
    const Affine place = Composed(steps());
    const Position centre = place({0, 0, 0});
    double farthest = 0;
    for (const Position& point : points) {
        const Position at = place(point);
        farthest = std::max(farthest, std::hypot(at.x - centre.x, at.y - centre.y, at.z - centre.z));
    }
    return farthest;
}

Footprint CopyPose::footprintOf(std::span<const Position> points) const
{
    const Affine place = Composed(steps());
    std::vector<GroundPoint> across;
    across.reserve(points.size());
    for (const Position& point : points)
        across.push_back(AcrossOf(place(point)));
    Footprint footprint;
    footprint.outline = ConvexHull(std::move(across));
    if (footprint.outline.empty())
        return footprint;
    footprint.lowest = footprint.highest = footprint.outline.front();
    for (const GroundPoint& p : footprint.outline)
        for (int i = 0; i < 2; ++i) {
            footprint.lowest[i] = std::min(footprint.lowest[i], p[i]);
            footprint.highest[i] = std::max(footprint.highest[i], p[i]);
        }
    return footprint;
}

std::array<Position, 2> CopyPose::extentOf(std::span<const Position> points) const
{
    const Affine place = Composed(steps());
    constexpr double kNone = std::numeric_limits<double>::infinity();
    Position lowest{kNone, kNone, kNone}, highest{-kNone, -kNone, -kNone};
    for (const Position& point : points) {
        const Position at = place(point);
        lowest = {std::min(lowest.x, at.x), std::min(lowest.y, at.y), std::min(lowest.z, at.z)};
        highest = {std::max(highest.x, at.x), std::max(highest.y, at.y), std::max(highest.z, at.z)};
    }
    return {lowest, highest};
}

std::array<Position, 8> CornersOf(const Position& lowest, const Position& highest)
{
    std::array<Position, 8> corners;
    std::size_t i = 0;
    for (double x : {lowest.x, highest.x})
        for (double y : {lowest.y, highest.y})
            for (double z : {lowest.z, highest.z})
                corners[i++] = {x, y, z};
    return corners;
}

}  // namespace scatterwright
