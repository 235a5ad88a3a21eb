#include "engine/run/modCommon.h"

#include <algorithm>
#include <limits>

namespace scatterwright {

// The results lie between floor(lower) and upper, or upper + 1 when lower is
// above it, so they all fit once floor(lower) does: upper fits by its type,
// and upper + 1 is a result only when lower lies above it.
bool RandIntFitsInt16(double lower, std::int16_t /*upper*/)
{
    return lower >= std::numeric_limits<std::int16_t>::min() && lower < std::numeric_limits<std::int16_t>::max() + 1.0;
}

const std::string& RandColor(RandomSource& source, const ColorTable& table)
{
    return RandColorOf(source.next(), table);
}

const std::string& RandColorOf(double r, const ColorTable& table)
{
    static const std::string none;
    const std::int16_t count = ColorCount(table);
    if (count <= 0)
        return none;
    const auto row = static_cast<std::size_t>(detail::FloorOfSmall(count * r));
    return table[std::min(row, table.size() - 1)].Color;
}

}  // namespace scatterwright
