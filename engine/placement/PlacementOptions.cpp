#include "engine/placement/PlacementOptions.h"

#include "engine/run/DecimalText.h"
#include "engine/system/SceneTextRules.h"
#include "engine/system/Utf8AndBlanks.h"

#include <charconv>
#include <cmath>

namespace scatterwright {

namespace {

PlacementError Refusal(PlacementField field, std::string text, std::string message)
{
    return {field, std::move(text), std::move(message)};
}

std::optional<PlacementError> CheckTurn(const PlacementForm& form)
{
    if (!form.turn.any())
        return Refusal(PlacementField::TurnAbout, "", "Turn about needs at least one axis: check X, Y or Z.");
    if (form.onFloor && !form.turn.yAlone())
        return Refusal(PlacementField::OnFloor, "",
                       "Stand on the floor keeps copies upright, so it needs Turn about Y alone: "
                       "uncheck X and Z, or uncheck Stand on the floor.");
    return std::nullopt;
}

}  // namespace

std::optional<std::uint32_t> ParseSeed(std::string_view text)
{
    const std::string_view digits = TrimBlanks(text);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::uint32_t seed = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seed);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return seed;
}

std::optional<TurnAxes> ParseTurnLetters(std::string_view letters)
{
    TurnAxes turn{false, false, false};
    for (const char letter : letters) {
        switch (letter) {
        case 'x':
        case 'X': turn.x = true; break;
        case 'y':
        case 'Y': turn.y = true; break;
        case 'z':
        case 'Z': turn.z = true; break;
        default: return std::nullopt;
        }
    }
    return turn;
}

std::string TurnLetters(const TurnAxes& turn)
{
    std::string letters;
    if (turn.x)
        letters += 'x';
    if (turn.y)
        letters += 'y';
    if (turn.z)
        letters += 'z';
    return letters;
}

std::optional<double> ParseDistance(std::string_view text)
{
    const std::string_view number = TrimBlanks(text);
    if (number.empty())
        return std::nullopt;
    // from_chars takes no plus sign; a typed "+3" is still plainly a number.
    const std::string_view unsigned_ = number.front() == '+' ? number.substr(1) : number;
    double value = 0;
    const auto [end, error] = std::from_chars(unsigned_.data(), unsigned_.data() + unsigned_.size(), value);
    if (error != std::errc() || end != unsigned_.data() + unsigned_.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<PlacementError> ReadPlacement(const PlacementForm& form, PlacementOptions& options)
{
    PlacementOptions read;
    if (!TrimBlanks(form.seed).empty()) {
        read.seed = ParseSeed(form.seed);
        if (!read.seed)
            return Refusal(PlacementField::Seed, form.seed,
                           "Seed must be a whole number from 0 to 4294967295, or empty for a new scatter every run: "
                               + InDoubleQuotes(form.seed) + ".");
    }
    if (auto refusal = CheckTurn(form))
        return refusal;
    read.turn = form.turn;

    const std::optional<double> apart = ParseDistance(form.apart);
    if (!apart)
        return Refusal(PlacementField::KeepApart, form.apart,
                       "Keep apart must be a distance in scene units, 0 for none: " + InDoubleQuotes(form.apart) + ".");
    if (*apart < 0)
        return Refusal(PlacementField::KeepApart, form.apart,
                       "Keep apart cannot be negative: " + InDoubleQuotes(form.apart) + ".");
    read.apart = *apart == 0 ? 0 : *apart;  // a typed "-0" is no distance either
    read.onFloor = form.onFloor;
    read.densityMap = form.densityMap;

    options = read;
    return std::nullopt;
}

std::string SeedText(const std::optional<std::uint32_t>& seed) { return seed ? std::to_string(*seed) : ""; }

PlacementForm FormOf(const PlacementOptions& options)
{
    return {SeedText(options.seed), options.turn, ShortestDecimal(options.apart), options.onFloor, options.densityMap};
}

std::string PlacementComment(const PlacementOptions& options, std::string_view more)
{
    std::string settings;
    if (options.seed)
        settings += " seed=" + std::to_string(*options.seed);
    if (options.turn != TurnAxes{})
        settings += " turn=" + TurnLetters(options.turn);
    if (options.keepsApart())
        settings += " apart=" + ShortestDecimal(options.apart);
    if (options.onFloor)
        settings += " floor=on";
    if (!options.densityMap.empty())
        settings += " density=\"" + WithControlPictures(options.densityMap) + "\"";
    settings += more;
    return settings.empty() ? "" : "// Placement:" + settings;
}

}  // namespace scatterwright
