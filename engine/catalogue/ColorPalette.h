#pragma once
// A palette: the catalogue's rows whose colour names match one of a list of
// patterns, in which * stands for any run of characters and ? for any one,
// letters matching in either case.

#include "engine/catalogue/ColorTable.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scatterwright {

bool MatchesColorPattern(std::string_view name, std::string_view pattern);

// The rows matching any of the patterns, in table order; the whole table for no patterns.
ColorTable PaletteOf(const ColorTable& table, const std::vector<std::string>& patterns);

// The first pattern that matches no row, if any.
std::optional<std::string> PatternMatchingNothing(const ColorTable& table, const std::vector<std::string>& patterns);

}  // namespace scatterwright
