#include "engine/run/DecimalText.h"

#include <charconv>
#include <cmath>

namespace scatterwright {

namespace {

double PowerOfTen(int decimals) { return std::pow(10.0, decimals); }

}  // namespace

std::string ShortestDecimal(double value)
{
    if (value == 0)
        return "0";
    // The fixed form of the largest double has 309 digits before the point.
    char digits[400];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed).ptr;
    return std::string(digits, end);
}

double RoundToDecimals(double value, int decimals)
{
    const double scaled = std::round(value * PowerOfTen(decimals)) / PowerOfTen(decimals);
    return scaled == 0 ? 0 : scaled;
}

std::optional<std::pair<double, double>> DecimalRange(double lower, double upper, int decimals)
{
    const double unit = PowerOfTen(decimals);
    double first = std::round(lower * unit);
    if (first / unit < lower)
        ++first;
    double last = std::round(upper * unit);
    if (last / unit > upper)
        --last;
    if (last < first)
        return std::nullopt;
    return std::make_pair(first / unit, last / unit);
}

}  // namespace scatterwright
