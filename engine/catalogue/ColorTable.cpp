/*
 * Gives a table's size as a 16-bit count, capped so that 40000 rows yield 32767.
 */
#include "engine/catalogue/ColorTable.h"

#include <algorithm>
#include <limits>

namespace scatterwright {

std::int16_t ColorCount(const ColorTable& table)
{
    constexpr std::size_t kMost = std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(std::min(table.size(), kMost));
}

}  // namespace scatterwright
