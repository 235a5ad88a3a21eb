#pragma once
// Whether a sample follows Exp(1), as a cluster's scaled squared distances
// d^2 / 2r^2 of copies from its centre do: Kolmogorov-Smirnov's statistic
// and its bound.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace scatterwright {

// The largest gap between the sample's empirical distribution and Exp(1)'s.
inline double KolmogorovSmirnovAgainstExp1(std::vector<double> sample)
{
    std::sort(sample.begin(), sample.end());
    const double n = static_cast<double>(sample.size());
    double largest = 0;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        const double cdf = 1 - std::exp(-sample[i]);
        largest = std::max({largest, static_cast<double>(i + 1) / n - cdf, cdf - static_cast<double>(i) / n});
    }
    return largest;
}

// 1.95 / sqrt(n) is Kolmogorov-Smirnov's bound at the 0.1 % level.
inline double KsBound(std::size_t n) { return 1.95 / std::sqrt(static_cast<double>(n)); }

}  // namespace scatterwright
