#pragma once
// Reals written into scene text and comments.

#include <optional>
#include <string>
#include <utility>

namespace scatterwright {

// The shortest plain decimal (no exponent) that reads back as exactly the same
// double; negative zero is written as "0". A number whose plain form would
// take more than 24 characters (1e-300) is written with its exponent, which
// POV-Ray reads as well.
std::string ShortestDecimal(double value);

// value rounded to that many decimals, halves away from zero, as the nearest double.
double RoundToDecimals(double value, int decimals);

// The decimals a place computed in an area of that extent is written with:
// a trillionth of the extent, far finer than any render shows and coarse
// enough that the noise of arithmetic and of POV-Ray's answers goes
// (0.00000000000000016653345 is 0, 3.762908935546868 is 3.7629089355 in an
// area 100 across). An area without extent counts as 1 across.
int PlaceDecimals(double extent);

// The smallest number of three decimals that is not below value, as the
// double nearest it: a measured distance shown whole, and still at least
// what was measured.
double RoundUpToThousandths(double value);

// A number that POV-Ray holds in single precision, such as a corner of a
// bounding box, as the double of the shortest decimal that reads back as the
// same float: 1.2 rather than the float's 1.2000000476837158.
double FromSinglePrecision(double value);

// value as the double of its first 15 significant digits, which every double
// holds: a product of short decimals such as 3 * 1.2 comes out one step of the
// double beside 3.6, and is read as 3.6 again.
double ToFifteenDigits(double value);

// The smallest and largest numbers of that many decimals within [lower, upper];
// nothing when none lies there.
std::optional<std::pair<double, double>> DecimalRange(double lower, double upper, int decimals);

}  // namespace scatterwright
