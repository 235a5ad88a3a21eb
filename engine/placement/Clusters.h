#pragma once
// Copies gathered in clusters, as plants grow in clumps and stones lie in
// heaps: each copy falls about a centre drawn at random from the run's
// centres, at a distance across the ground that follows a normal
// distribution with the cluster's radius as its standard deviation.

#include <array>
#include <cstddef>
#include <span>

namespace scatterwright {

struct ClusterOptions {
    // 0: no clusters, the copies spread over the whole area.
    int count = 0;
    // The standard deviation of a copy's offset from its centre along each
    // direction across the ground, in scene units.
    double radius = 0;

    bool gathers() const { return count > 0; }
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

}  // namespace scatterwright
