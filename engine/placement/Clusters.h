#pragma once
// Copies gathered in clusters, as plants grow in clumps and stones lie in
// heaps: each copy falls about a centre drawn at random from the run's
// centres, at a distance across the ground that follows a normal
// distribution with the cluster's radius as its standard deviation.

#include "engine/run/RandomSource.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace scatterwright {

struct ClusterOptions {
    // 0: no clusters, the copies spread over the whole area.
    int count = 0;
    // The standard deviation of a copy's offset from its centre along each
    // direction across the ground, in scene units.
    double radius = 0;
    // How much the copies shrink towards their cluster's edge, 0 to 1: see ClusterShrink.
    double falloff = 0;

    bool gathers() const { return count > 0; }
    bool fallsOff() const { return gathers() && falloff > 0; }
    bool operator==(const ClusterOptions&) const = default;
};

// Two independent standard normal numbers from two reals in [0, 1), by the
// Box-Muller formula: the program's own mapping, so that a seed gives the
// same clusters with every standard library.
std::array<double, 2> StandardNormalPair(double u1, double u2);

// Which of `count` centres a real in [0, 1) picks, each alike.
std::size_t PickCentre(double u, std::size_t count);

// A copy's place across the ground: the centre moved by radius times the
// normal pair that the two reals give.
std::array<double, 2> PlaceInCluster(const std::array<double, 2>& centre, double radius, double u1, double u2);

// What a copy's size is multiplied by at a distance from its centre: 1 at
// the centre, falling as a clump thins out towards its edge by the normal
// curve that spreads the copies, exp(-d^2 / 2r^2), blended with 1 by the
// falloff, so that 1 shrinks a copy one radius out to 0.61 of its size, two
// radii out to 0.14, and 0.5 to 0.8 and 0.57. Kept to three decimals and
// never below 0.001.
double ClusterShrink(const ClusterOptions& options, double distance);

// The most a falloff shrinks a copy towards its cluster's edge.
inline constexpr double kMaxClusterFalloff = 1;

// The tries of one copy's place about a centre before the run gives up on it:
// a centre inside the area keeps at least a quarter of them, so only a radius
// far larger than the area runs them out.
inline constexpr int kMaxClusterDraws = 1000;

// The most clusters a run takes: as many as it can have copies.
inline constexpr int kMaxClusters = 32767;

// The largest radius a run takes: far wider than any area box, which spans at most 65535.
inline constexpr double kMaxClusterRadius = 1e6;

// A run's cluster centres across the ground, and the draws of each copy's
// place about one of them inside the area.
class ClusterPlaces final {
public:
    // The area across the ground, from its lowest to its highest corner;
    // places are rounded to `decimals` decimals, as the run's positions are.
    ClusterPlaces(const ClusterOptions& options, std::array<double, 2> lowest, std::array<double, 2> highest,
                  int decimals);

    void addCentre(const std::array<double, 2>& centre) { m_centres.push_back(centre); }
    std::span<const std::array<double, 2>> centres() const { return m_centres; }

    // A place about a centre, and how far from it the place lies.
    struct Place {
        std::array<double, 2> at;
        double distance = 0;
    };

    // Three draws a try: the centre, then the two of its offset. A place that
    // falls outside the area is drawn again; nothing when every try fell
    // outside, and from then on nothing without a draw, since the run ends.
    std::optional<Place> draw(RandomSource& source);
    bool gaveUp() const { return m_gaveUp; }

private:
    bool inside(const std::array<double, 2>& place) const;
    double rounded(double value) const;

    ClusterOptions m_options;
    std::array<double, 2> m_lowest;
    std::array<double, 2> m_highest;
    double m_scale;
    std::vector<std::array<double, 2>> m_centres;
    bool m_gaveUp = false;
};

}  // namespace scatterwright
