#include "engine/run/PositionDraw.h"

#include "engine/run/DecimalText.h"

#include <algorithm>
#include <cmath>

namespace scatterwright {

PositionDraw::PositionDraw(double lower, std::int16_t upper, double upperExact, int decimals)
    : m_whole(lower, upper),
      m_decimals(decimals),
      m_lowest(decimals == 0 ? lower : std::min(lower, upperExact)),
      m_highest(decimals == 0 ? upper : std::max(lower, upperExact))
{
    if (decimals == 0)
        return;
    m_unit = std::pow(10.0, decimals);
    const auto range = DecimalRange(m_lowest, m_highest, decimals);
    if (!range)
        return;
    // The ends are numbers of that many decimals, so their steps are whole.
    m_firstStep = std::llround(range->first * m_unit);
    m_steps = std::llround(range->second * m_unit) - m_firstStep + 1;
}

}  // namespace scatterwright
