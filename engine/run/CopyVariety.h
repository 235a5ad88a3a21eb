#pragma once
// What the variety options draw for one copy, after every value a copy has
// always drawn, so that an option left at its default changes nothing else.

#include "engine/run/RandomSource.h"
#include "engine/run/ReplicationSettings.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace scatterwright {

// A copy's up axis leans `angle` degrees from +Y towards the horizontal
// direction `direction` degrees about Y from +X, after every other turn.
struct CopyLean {
    double angle = 0;
    double direction = 0;
};

struct CopyVariety {
    // Sizes with decimals: the copy's size, in place of the whole size s.
    std::optional<double> size;
    // A stretched height: the factor the height scale is the size times.
    std::optional<double> stretch;
    std::optional<CopyLean> lean;
    // A mix: the copy's object, pointing into the settings; empty for the object to replicate.
    std::string_view object;
    // Textures drawn for the copies: the copy's texture identifier, pointing into the settings.
    std::string_view texture;
};

// Draws, in order: the decimal size, the stretch factor, the lean's angle and
// direction, the object of the mix, the texture, each only when its option is on.
CopyVariety DrawVariety(RandomSource& source, const ReplicationSettings& settings);

// The scale a copy's width and depth are written with: its decimal size, its
// whole size, or 1 without random sizes.
double WidthScale(const CopyVariety& variety, const ReplicationSettings& settings, std::int16_t wholeSize);

// The height scale of a stretched copy: its width scale times the factor,
// rounded to the decimals the two have together.
double HeightScale(const CopyVariety& variety, const ReplicationSettings& settings, std::int16_t wholeSize);

// A scale times a copy's shrinking towards the edge of its cluster, to fifteen
// digits so that 3 times 0.873 is written 2.619; a factor of 1 keeps it as it is.
double ShrunkScale(double scale, double factor);

// How many decimals the stretch factor and the lean's angles are drawn with.
inline constexpr int kStretchDecimals = 4;
inline constexpr int kLeanDecimals = 3;

}  // namespace scatterwright
