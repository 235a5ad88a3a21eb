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

ClusterPlaces::ClusterPlaces(const ClusterOptions& options, std::array<double, 2> lowest,
                             std::array<double, 2> highest, int decimals)
    : m_options(options),
      m_lowest(lowest),
      m_highest(highest),
      m_scale(std::pow(10.0, decimals))
{}

double ClusterShrink(const ClusterOptions& options, double distance)
{
    if (!options.fallsOff())
        return 1;
    const double curve = std::exp(-distance * distance / (2 * options.radius * options.radius));
    // Never below a thousandth, since a copy of no size is no copy.
    return std::max(0.001, std::round((1 - options.falloff + options.falloff * curve) * 1000) / 1000);
}

std::optional<ClusterPlaces::Place> ClusterPlaces::draw(RandomSource& source)
{
    if (m_gaveUp || m_centres.empty())
        return std::nullopt;
    for (int tries = 0; tries < kMaxClusterDraws; ++tries) {
        const std::size_t centre = PickCentre(source.next(), m_centres.size());
        const double u1 = source.next();
        const double u2 = source.next();
        const auto [x, z] = PlaceInCluster(m_centres[centre], m_options.radius, u1, u2);
        const std::array<double, 2> place{rounded(x), rounded(z)};
        if (inside(place))
            return Place{place, std::hypot(place[0] - m_centres[centre][0], place[1] - m_centres[centre][1])};
    }
    m_gaveUp = true;
    return std::nullopt;
}

bool ClusterPlaces::inside(const std::array<double, 2>& place) const
{
    return place[0] >= m_lowest[0] && place[0] <= m_highest[0] && place[1] >= m_lowest[1]
           && place[1] <= m_highest[1];
}

double ClusterPlaces::rounded(double value) const
{
    const double place = std::round(value * m_scale) / m_scale;
    return place == 0 ? 0 : place;  // no "-0" written
}

}  // namespace scatterwright
