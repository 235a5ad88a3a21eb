#pragma once
// The colour catalogue's rows as the run draws from them.

#include <cstdint>
#include <string>
#include <vector>

namespace scatterwright {

struct ColorRow {
    std::string ID;
    std::string Color;
};

// The colour catalogue's rows, in table order.
using ColorTable = std::vector<ColorRow>;

// The number of rows RandColor draws from: the catalogue holds at most 32767.
std::int16_t ColorCount(const ColorTable& table);

}  // namespace scatterwright
