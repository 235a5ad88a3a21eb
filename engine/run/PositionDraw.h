#pragma once
// Where a copy's origin is drawn between two limits of the area box: a whole
// number, as the program has always drawn it, or with position decimals a
// number of that many decimals, every one between the limits as likely as
// any other. Both take the copy's own draw, so that the option adds none.

#include "engine/run/modCommon.h"

#include <cstdint>
#include <optional>

namespace scatterwright {

class PositionDraw {
public:
    // decimals 0 draws whole numbers from lower to upper as RandInt does; more
    // draws between lower and upperExact, in either order.
    PositionDraw(double lower, std::int16_t upper, double upperExact, int decimals);

    double of(double r) const
    {
        if (m_decimals == 0)
            return m_whole.of(r);
        const auto step = std::min(static_cast<std::int64_t>(static_cast<double>(m_steps) * r), m_steps - 1);
        const double drawn = static_cast<double>(m_firstStep + step) / m_unit;
        return drawn == 0 ? 0 : drawn;
    }

    // Whether a number of the decimals lies between the limits; whole draws always have one.
    bool hasPlaces() const { return m_decimals == 0 || m_steps > 0; }

    // The limits in use, lower first.
    double lowest() const { return m_lowest; }
    double highest() const { return m_highest; }

private:
    RandIntRange m_whole;
    int m_decimals;
    double m_unit = 1;
    std::int64_t m_firstStep = 0;
    std::int64_t m_steps = 0;
    double m_lowest;
    double m_highest;
};

}  // namespace scatterwright
