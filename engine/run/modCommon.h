#pragma once
// The program's shared random operations.

#include "engine/catalogue/ColorTable.h"
#include "engine/run/RandomSource.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace scatterwright {

namespace detail {

// floor(v) for a v whose floor fits 32 bits, as the conversion's truncation
// corrected below zero: a copy's values need two floors a draw, and the
// general floor costs several times as much without the processor's rounding
// instruction.
inline int FloorOfSmall(double v)
{
    const auto truncated = static_cast<int>(v);
    return truncated - (static_cast<double>(truncated) > v);
}

// The smallest and largest results of RandIntOf: rounding in the product can
// land v exactly on its open end, and the result stays among the values the
// formula can give.
inline std::pair<int, int> RandIntBounds(double lower, std::int16_t upper)
{
    const int end = upper + 1;  // v approaches this as r approaches 1
    const int first = FloorOfSmall(lower);
    if (lower < end)
        return {first, upper};
    if (lower == end)
        return {first, first};
    return {end, first};
}

}  // namespace detail

// A whole number drawn as floor((upper - (lower - 1)) * r + lower) from r in
// [0, 1), with the bounds' part worked out once: a run makes this step for
// most of its draws, between the same bounds copy after copy.
// Callers make sure, with RandIntFitsInt16, that every possible result fits 16 bits.
class RandIntRange {
public:
    RandIntRange(double lower, std::int16_t upper)
        : m_width(static_cast<double>(upper) - (lower - 1)),
          m_lower(lower),
          m_results(detail::RandIntBounds(lower, upper))
    {}

    std::int16_t of(double r) const
    {
        return static_cast<std::int16_t>(
            std::clamp(detail::FloorOfSmall(m_width * r + m_lower), m_results.first, m_results.second));
    }

private:
    double m_width;
    double m_lower;
    std::pair<int, int> m_results;
};

// The same for a single draw.
inline std::int16_t RandIntOf(double r, double lower, std::int16_t upper) { return RandIntRange(lower, upper).of(r); }

// RandIntOf with a real drawn from the source.
inline std::int16_t RandInt(RandomSource& source, double lower, std::int16_t upper)
{
    return RandIntOf(source.next(), lower, upper);
}

// Whether every result RandInt(lower, upper) can give lies in -32768..32767.
bool RandIntFitsInt16(double lower, std::int16_t upper);

// A colour name drawn evenly from the rows of the table; empty when the table
// is empty. The draw is made either way, so the sequence does not depend on
// whether the catalogue could be read.
const std::string& RandColor(RandomSource& source, const ColorTable& table);
// The same from a real already drawn.
const std::string& RandColorOf(double r, const ColorTable& table);

}  // namespace scatterwright
