#include "engine/placement/KeepCopiesApart.h"

#include <algorithm>
#include <cmath>

namespace scatterwright {

double AppliedScale(int writtenScale) { return writtenScale == 0 ? 1 : std::abs(writtenScale); }

std::optional<std::size_t> KeepCopiesApart(std::vector<CopyPlace>& copies, double distance,
                                           const PositionRedraw& redraw)
{
    if (copies.empty())
        return std::nullopt;
    // The first positions drawn span the box the redraws come from, near enough
    // for the grid; a redraw beyond them is still checked correctly.
    Position lowest = copies.front().position, highest = lowest;
    double largestScale = 0;
    for (const CopyPlace& copy : copies) {
        lowest = {std::min(lowest.x, copy.position.x), std::min(lowest.y, copy.position.y),
                  std::min(lowest.z, copy.position.z)};
        highest = {std::max(highest.x, copy.position.x), std::max(highest.y, copy.position.y),
                   std::max(highest.z, copy.position.z)};
        largestScale = std::max(largestScale, copy.scale);
    }
    KeepApartGrid grid(lowest, highest, distance, largestScale, copies.size());
    for (std::size_t i = 0; i < copies.size(); ++i) {
        CopyPlace& copy = copies[i];
        int tries = 1;
        while (!grid.hasRoomFor(copy.position, copy.scale)) {
            if (tries == kTriesPerCopy)
                return i;
            copy.position = redraw(i);
            ++tries;
        }
        grid.add(copy.position, copy.scale);
    }
    return std::nullopt;
}

}  // namespace scatterwright
