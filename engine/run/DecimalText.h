#pragma once
// Reals written into scene text and comments.

#include <string>

namespace scatterwright {

// The shortest plain decimal (no exponent) that reads back as exactly the same
// double; negative zero is written as "0".
std::string ShortestDecimal(double value);

}  // namespace scatterwright
