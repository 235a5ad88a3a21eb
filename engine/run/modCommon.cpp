#include "engine/run/modCommon.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace scatterwright {

namespace {

// The smallest and largest floor(v) for v = (upper - (lower - 1)) * r + lower, r in [0, 1).
std::pair<double, double> RandIntBounds(double lower, std::int16_t upper)
{
    const double end = static_cast<double>(upper) + 1;  // v approaches this as r approaches 1
    const double first = std::floor(lower);
    if (lower < end)
        return {first, static_cast<double>(upper)};
    if (lower == end)
        return {first, first};
    return {end, first};
}

}  // namespace

bool RandIntFitsInt16(double lower, std::int16_t upper)
{
    if (!std::isfinite(lower))
        return false;
    const auto [low, high] = RandIntBounds(lower, upper);
    return low >= std::numeric_limits<std::int16_t>::min() && high <= std::numeric_limits<std::int16_t>::max();
}

std::int16_t RandInt(RandomSource& source, double lower, std::int16_t upper)
{
    const double r = source.next();
    const double v = (static_cast<double>(upper) - (lower - 1)) * r + lower;
    // Rounding in the product can land v exactly on its open end; keep the
    // result among the values the formula can give.
    const auto [low, high] = RandIntBounds(lower, upper);
    return static_cast<std::int16_t>(std::clamp(std::floor(v), low, high));
}

const std::string& RandColor(RandomSource& source, const ColorTable& table)
{
    static const std::string none;
    const double r = source.next();
    const std::int16_t count = ColorCount(table);
    if (count <= 0)
        return none;
    const auto row = static_cast<std::size_t>(std::floor(count * r));
    return table[std::min(row, table.size() - 1)].Color;
}

}  // namespace scatterwright
