#include "engine/placement/Clusters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace scatterwright {

std::array<double, 2> StandardNormalPair(double u1, double u2)
{
    // 1 - u1 lies in (0, 1], whose logarithm is finite.
    const double length = std::sqrt(-2 * std::log(1 - u1));
    const double angle = 2 * std::numbers::pi * u2;
    return {length * std::cos(angle), length * std::sin(angle)};
}

std::size_t PickCentre(double u, std::size_t count)
{
    return std::min(count - 1, static_cast<std::size_t>(u * static_cast<double>(count)));
}

std::array<double, 2> PlaceInCluster(const std::array<double, 2>& centre, double radius, double u1, double u2)
{
    const auto [a, b] = StandardNormalPair(u1, u2);
    return {centre[0] + radius * a, centre[1] + radius * b};
}

}  // namespace scatterwright
