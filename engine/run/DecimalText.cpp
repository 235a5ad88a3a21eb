#include "engine/run/DecimalText.h"

#include <charconv>

namespace scatterwright {

std::string ShortestDecimal(double value)
{
    if (value == 0)
        return "0";
    // The fixed form of the largest double has 309 digits before the point.
    char digits[400];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed).ptr;
    return std::string(digits, end);
}

}  // namespace scatterwright
