#include "engine/catalogue/ColorPalette.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace scatterwright {

namespace {

// Colour names are identifiers, so ASCII letters are all the case there is.
char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool MatchesAny(std::string_view name, const std::vector<std::string>& patterns)
{
    return std::any_of(patterns.begin(), patterns.end(),
                       [name](const std::string& pattern) { return MatchesColorPattern(name, pattern); });
}

}  // namespace

bool MatchesColorPattern(std::string_view name, std::string_view pattern)
{
    // Greedy matching with one remembered star: the last star takes over
    // whatever the characters after it fail to match, which is enough for
    // globs without brackets and never backtracks further.
    std::size_t n = 0, p = 0;
    std::optional<std::size_t> star;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Folded(pattern[p]) == Folded(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            starName = n;
        } else if (star) {
            p = *star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

ColorTable PaletteOf(const ColorTable& table, const std::vector<std::string>& patterns)
{
    if (patterns.empty())
        return table;
    ColorTable palette;
    std::copy_if(table.begin(), table.end(), std::back_inserter(palette),
                 [&patterns](const ColorRow& row) { return MatchesAny(row.Color, patterns); });
    return palette;
}

std::optional<std::string> PatternMatchingNothing(const ColorTable& table, const std::vector<std::string>& patterns)
{
    for (const std::string& pattern : patterns)
        if (std::none_of(table.begin(), table.end(),
                         [&pattern](const ColorRow& row) { return MatchesColorPattern(row.Color, pattern); }))
            return pattern;
    return std::nullopt;
}

}  // namespace scatterwright
