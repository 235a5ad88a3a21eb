#pragma once
// Reals written into scene text and comments.

#include <optional>
#include <string>
#include <utility>

namespace scatterwright {

// The shortest plain decimal (no exponent) that reads back as exactly the same
// double; negative zero is written as "0".
std::string ShortestDecimal(double value);

// value rounded to that many decimals, halves away from zero, as the nearest double.
double RoundToDecimals(double value, int decimals);

// The smallest and largest numbers of that many decimals within [lower, upper];
// nothing when none lies there.
std::optional<std::pair<double, double>> DecimalRange(double lower, double upper, int decimals);

}  // namespace scatterwright
