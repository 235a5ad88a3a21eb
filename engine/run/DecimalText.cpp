#include "engine/run/DecimalText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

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
    // POV-Ray refuses a number longer than its tokens ("String too long");
    // far from 1 the exponent form, which it reads, is short.
    constexpr std::ptrdiff_t kLongestFixed = 24;
    if (end - digits > kLongestFixed)
        return std::string(digits, std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific).ptr);
    return std::string(digits, end);
}

double RoundToDecimals(double value, int decimals)
{
    const double scaled = std::round(value * PowerOfTen(decimals)) / PowerOfTen(decimals);
    // A small negative value rounds to negative zero, which this turns into plain zero.
    return scaled == 0 ? 0 : scaled;
}

int PlaceDecimals(double extent)
{
    constexpr double kFinerThanTheExtent = 1e12;
    const double across = std::isfinite(extent) && extent > 0 ? extent : 1;
    return std::max(0, static_cast<int>(std::ceil(std::log10(kFinerThanTheExtent / across))));
}

double RoundUpToThousandths(double value)
{
    // value * 1000 can come out just above a whole number that value already had.
    const double thousandths = std::ceil(value * 1000);
    double rounded = thousandths / 1000;
    if (const double below = (thousandths - 1) / 1000; below >= value)
        rounded = below;
    else if (rounded < value)
        rounded = (thousandths + 1) / 1000;
    return rounded == 0 ? 0 : rounded;
}

double FromSinglePrecision(double value)
{
    const float single = static_cast<float>(value);
    if (!std::isfinite(single))
        return value;
    char digits[64];
    // The float overload gives the fewest digits that identify the float; passing the double would
    // keep its long tail.
    const auto end = std::to_chars(digits, digits + sizeof digits, single).ptr;
    double decimal = value;
    if (std::from_chars(digits, end, decimal).ec != std::errc())
        return value;
    return decimal;
}

double ToFifteenDigits(double value)
{
    if (!std::isfinite(value))
        return value;
    char digits[64];
    // One digit before the point and 14 after make fifteen.
    const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific, 14).ptr;
    double decimal = value;
    std::from_chars(digits, end, decimal);
    return decimal;
}

std::optional<std::pair<double, double>> DecimalRange(double lower, double upper, int decimals)
{
    const double unit = PowerOfTen(decimals);
    double first = std::round(lower * unit);
    // The quotient is compared with the limit itself, so an inexact product cannot shift the
    // result. For 1.24 to 1.27 at one decimal, first goes from 12 to 13 and last from 13 to 12, so
    // nothing fits.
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
