#pragma once
// A point in scene space: where a copy stands, or a corner of a box.

namespace scatterwright {

struct Position {
    double x = 0;
    double y = 0;
    double z = 0;

    bool operator==(const Position&) const = default;
};

}  // namespace scatterwright
