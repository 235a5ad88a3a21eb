#include "engine/placement/KeepCopiesApart.h"

#include "engine/system/ChildProcess.h"

#include <algorithm>
#include <cmath>

namespace scatterwright {

double AppliedScale(int writtenScale) { return writtenScale == 0 ? 1 : std::abs(writtenScale); }

namespace {

// Measured across the ground, every copy counts as standing at height 0.
Position Measured(const Position& position, ApartMeasure measure)
{
    return measure == ApartMeasure::AcrossTheGround ? Position{position.x, 0, position.z} : position;
}

struct Span {
    Position lowest, highest;
    double largestScale = 0;
    bool empty = true;

    void take(const CopyPlace& copy, ApartMeasure measure)
    {
        const Position at = Measured(copy.position, measure);
        // The first copy sets both corners, otherwise the span would stretch to take in whatever
        // Position starts with.
        if (empty)
            lowest = highest = at;
        empty = false;
        lowest = {std::min(lowest.x, at.x), std::min(lowest.y, at.y), std::min(lowest.z, at.z)};
        highest = {std::max(highest.x, at.x), std::max(highest.y, at.y), std::max(highest.z, at.z)};
        largestScale = std::max(largestScale, copy.scale);
    }
};

}  // namespace

std::optional<std::size_t> KeepCopiesApart(std::vector<CopyPlace>& copies, double distance,
                                           const PositionRedraw& redraw, ApartMeasure measure,
                                           std::span<const CopyPlace> standing, const CancelToken* cancel)
{
    if (copies.empty())
        return std::nullopt;
    // The first positions drawn span the box the redraws come from, near enough
    // for the grid; a redraw beyond them is still checked correctly.
    Span span;
    for (const CopyPlace& copy : standing)
        span.take(copy, measure);
    for (const CopyPlace& copy : copies)
        span.take(copy, measure);
    KeepApartGrid grid(span.lowest, span.highest, distance, span.largestScale, copies.size() + standing.size());
    for (const CopyPlace& copy : standing)
        grid.add(Measured(copy.position, measure), copy.scale);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        CopyPlace& copy = copies[i];
        int tries = 1;
        while (!grid.hasRoomFor(Measured(copy.position, measure), copy.scale)) {
            if (tries == kTriesPerCopy || (cancel && cancel->IsCancelled()))
                return i;
            copy.position = redraw(i);
            ++tries;
        }
        grid.add(Measured(copy.position, measure), copy.scale);
    }
    return std::nullopt;
}

}  // namespace scatterwright
