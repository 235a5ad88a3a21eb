#pragma once
// The axes that a copy's random rotation turns about.

namespace scatterwright {

struct TurnAxes {
    bool x = true;
    bool y = true;
    bool z = true;

    bool any() const { return x || y || z; }
    bool yAlone() const { return y && !x && !z; }
    bool operator==(const TurnAxes&) const = default;
};

}  // namespace scatterwright
