#include "engine/placement/StandingCopies.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace scatterwright {

namespace {

// These are compared character for character, blanks included; PlacementComment writes the second
// one.
constexpr std::string_view kRunStart = "// The following was created by Scatterwright on ";
constexpr std::string_view kPlacement = "// Placement:";
constexpr std::string_view kBlockEnd = "       }";

std::vector<std::string_view> Lines(std::string_view text)
{
    // The lines are views into the text, so they hold only as long as it does. Both line endings
    // are accepted.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // A last line without a line break gives npos, cut down here to the text's size; the min
        // at the end of the loop likewise keeps remove_prefix from going past the end.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

std::optional<double> Number(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "  keyword < a, b, c >" read as its N numbers.
template <std::size_t N = 3>
std::optional<std::array<double, N>> VectorLine(std::string_view line, std::string_view keyword)
{
    const std::string head = "  " + std::string(keyword) + " <";
    if (!line.starts_with(head) || !line.ends_with(">"))
        return std::nullopt;
    // The head ends in "<" and the line in ">", so the line is at least one character longer than
    // the head and the length cannot wrap below 0.
    std::string_view inside = line.substr(head.size(), line.size() - head.size() - 1);
    std::array<double, N> values{};
    for (std::size_t i = 0; i < N; ++i) {
        // The last number takes all that is left, so one number too many is refused: for "1, 2, 3,
        // 4" the third piece is "3, 4", which Number rejects.
        const std::size_t comma = i + 1 < N ? inside.find(',') : inside.size();
        if (comma == std::string_view::npos)
            return std::nullopt;
        const auto value = Number(inside.substr(0, comma));
        if (!value)
            return std::nullopt;
        values[i] = *value;
        inside.remove_prefix(std::min(comma + 1, inside.size()));
    }
    return values;
}

// The apart= value of a placement comment; none when it keeps no distance.
std::optional<double> ApartOf(std::string_view comment)
{
    const std::size_t at = comment.find(" apart=");
    if (at == std::string_view::npos)
        return std::nullopt;
    // Skips the seven characters of the key; " apart=7.5 floor=on" gives 7.5.
    std::string_view value = comment.substr(at + 7);
    return Number(value.substr(0, std::min(value.find(' '), value.size())));
}

// The first object of a placement comment's mix=NAME:W,...; empty when it names none.
std::string FirstOfMix(std::string_view comment)
{
    const std::size_t at = comment.find(" mix=");
    if (at == std::string_view::npos)
        return {};
    const std::string_view mix = comment.substr(at + 5);
    return std::string(mix.substr(0, std::min(mix.find(':'), mix.size())));
}

// The object's name when the two lines open a block: "// NAME #N" then "object { NAME".
std::optional<std::string_view> BlockOpening(std::string_view comment, std::string_view objectLine)
{
    if (!comment.starts_with("// ") || !objectLine.starts_with("object { "))
        return std::nullopt;
    const std::string_view name = objectLine.substr(9);
    const std::string_view numbered = comment.substr(3);
    // Asking for " #" right after the name keeps "// House2 #1" from opening a block of the object
    // House.
    if (name.empty() || !numbered.starts_with(name) || !numbered.substr(name.size()).starts_with(" #"))
        return std::nullopt;
    return name;
}

double AppliedScaleOf(const std::array<double, 3>& scale)
{
    double largest = 0;
    // POV-Ray takes a zero scale as 1, and a negative one mirrors without changing the size, so
    // <0, -2, 0.5> gives 2.
    for (double component : scale)
        largest = std::max(largest, component == 0 ? 1 : std::fabs(component));
    return largest;
}

}  // namespace

std::vector<StandingCopy> StandingCopies(std::string_view sceneText)
{
    const std::vector<std::string_view> lines = Lines(sceneText);
    std::vector<StandingCopy> copies;
    std::optional<double> apart;
    std::string firstOfMix;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].starts_with(kRunStart)) {
            apart.reset();
            firstOfMix.clear();
        } else if (lines[i].starts_with(kPlacement)) {
            apart = ApartOf(lines[i]);
            firstOfMix = FirstOfMix(lines[i]);
        }
        const auto name = i + 1 < lines.size() ? BlockOpening(lines[i], lines[i + 1]) : std::nullopt;
        if (!name)
            continue;
        StandingCopy copy;
        copy.apart = apart;
        copy.object = std::string(*name);
        copy.firstOfMix = firstOfMix;
        bool placed = false;
        std::size_t j = i + 2;
        for (; j < lines.size() && lines[j] != kBlockEnd; ++j) {
            if (auto scale = VectorLine(lines[j], "scale"))
                copy.scale = AppliedScaleOf(*scale);
            if (auto translate = VectorLine(lines[j], "translate")) {
                copy.position = {(*translate)[0], (*translate)[1], (*translate)[2]};
                placed = true;
            }
            // A copy turned to its surface ends with a matrix whose last three numbers are where it stands.
            if (auto matrix = VectorLine<12>(lines[j], "matrix")) {
                copy.position = {(*matrix)[9], (*matrix)[10], (*matrix)[11]};
                placed = true;
            }
        }
        if (j == lines.size())
            continue;
        if (placed)
            copies.push_back(copy);
        i = j;
    }
    return copies;
}

}  // namespace scatterwright
