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

// A number within [low, high], or the refusal naming the field.
std::optional<PlacementError> ReadBounded(PlacementField field, const std::string& text, double low, double high,
                                          const std::string& rule, double& value)
{
    const std::optional<double> number = ParseDistance(text);
    if (!number || *number < low || *number > high)
        return Refusal(field, text, rule + ": " + InDoubleQuotes(text) + ".");
    value = *number == 0 ? 0 : *number;
    return std::nullopt;
}

std::optional<PlacementError> ReadHeights(const PlacementForm& form, PlacementOptions& read)
{
    const bool fromEmpty = TrimBlanks(form.heightFrom).empty(), toEmpty = TrimBlanks(form.heightTo).empty();
    if (fromEmpty && toEmpty)
        return std::nullopt;
    const std::string rule = "Heights must be two numbers, from and to, or both empty for any height";
    HeightRange range;
    if (auto refusal = ReadBounded(PlacementField::HeightFrom, form.heightFrom, -HUGE_VAL, HUGE_VAL, rule, range.from))
        return refusal;
    if (auto refusal = ReadBounded(PlacementField::HeightTo, form.heightTo, -HUGE_VAL, HUGE_VAL, rule, range.to))
        return refusal;
    if (range.from > range.to)
        return Refusal(PlacementField::HeightTo, form.heightTo,
                       "Heights from " + InDoubleQuotes(form.heightFrom) + " must not be above to "
                           + InDoubleQuotes(form.heightTo) + ".");
    read.heights = range;
    return std::nullopt;
}

// The object to stand on and its filters, read only when the copies stand on an object.
std::optional<PlacementError> ReadStandOn(const PlacementForm& form, PlacementOptions& read)
{
    if (!form.onObject)
        return std::nullopt;
    if (form.onFloor)
        return Refusal(PlacementField::StandOn, "", "Stand on an object and Stand on the floor exclude each other.");
    const std::string name(TrimBlanks(form.on));
    if (!IsPovIdentifier(name))
        return Refusal(PlacementField::StandOn, form.on,
                       "Stand on needs the name of an object declared in the scene, " + std::string(kIdentifierRule)
                           + ": " + InDoubleQuotes(form.on) + ".");
    read.on = name;
    if (auto refusal = ReadBounded(PlacementField::Align, form.align, kAlignRule.low, kAlignRule.high,
                                   "Align to the surface " + std::string(kAlignRule.rule), read.align))
        return refusal;
    if (auto refusal = ReadBounded(PlacementField::MaxSlope, form.maxSlope, kMaxSlopeRule.low, kMaxSlopeRule.high,
                                   "Steepest slope " + std::string(kMaxSlopeRule.rule), read.maxSlope))
        return refusal;
    return ReadHeights(form, read);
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

std::optional<std::vector<std::string>> ParseNames(std::string_view list)
{
    std::vector<std::string> names;
    if (TrimBlanks(list).empty())
        return names;
    for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        const std::string_view name =
            TrimBlanks(list.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (!IsPovIdentifier(name))
            return std::nullopt;
        names.emplace_back(name);
        if (comma == std::string_view::npos)
            return names;
        start = comma + 1;
    }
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
    if (auto refusal = ReadStandOn(form, read))
        return refusal;

    const auto avoid = ParseNames(form.avoid);
    if (!avoid)
        return Refusal(PlacementField::Avoid, form.avoid,
                       "Avoid must be names of objects declared in the scene, separated by commas: "
                           + InDoubleQuotes(form.avoid) + ".");
    read.avoid = *avoid;
    // Copies on an object are placed by their traces, which know nothing of the avoided objects.
    if (!read.avoid.empty() && read.standsOnObject())
        return Refusal(PlacementField::Avoid, form.avoid, "Avoid and Stand on an object exclude each other.");
    const std::optional<double> margin = ParseDistance(form.avoidMargin);
    if (!margin || *margin < 0)
        return Refusal(PlacementField::AvoidMargin, form.avoidMargin,
                       "Margin must be a distance in scene units, 0 or more: " + InDoubleQuotes(form.avoidMargin)
                           + ".");
    read.avoidMargin = *margin == 0 ? 0 : *margin;

    options = read;
    return std::nullopt;
}

std::string SeedText(const std::optional<std::uint32_t>& seed) { return seed ? std::to_string(*seed) : ""; }

PlacementForm FormOf(const PlacementOptions& options)
{
    PlacementForm form;
    form.seed = SeedText(options.seed);
    form.turn = options.turn;
    form.apart = ShortestDecimal(options.apart);
    form.onFloor = options.onFloor;
    form.onObject = options.standsOnObject();
    form.on = options.on;
    form.align = ShortestDecimal(options.align);
    form.maxSlope = ShortestDecimal(options.maxSlope);
    if (options.heights) {
        form.heightFrom = ShortestDecimal(options.heights->from);
        form.heightTo = ShortestDecimal(options.heights->to);
    }
    form.densityMap = options.densityMap;
    for (const std::string& name : options.avoid)
        form.avoid += (form.avoid.empty() ? "" : ", ") + name;
    form.avoidMargin = ShortestDecimal(options.avoidMargin);
    return form;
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
    if (options.standsOnObject()) {
        settings += " on=" + options.on;
        if (options.align != 0)
            settings += " align=" + ShortestDecimal(options.align);
        if (options.maxSlope != 90)
            settings += " max-slope=" + ShortestDecimal(options.maxSlope);
        if (options.heights)
            settings +=
                " heights=" + ShortestDecimal(options.heights->from) + "," + ShortestDecimal(options.heights->to);
    }
    for (std::size_t i = 0; i < options.avoid.size(); ++i)
        settings += (i == 0 ? " avoid=" : ",") + options.avoid[i];
    if (!options.avoid.empty() && options.avoidMargin > 0)
        settings += " avoid-margin=" + ShortestDecimal(options.avoidMargin);
    settings += more;
    return settings.empty() ? "" : "// Placement:" + settings;
}

}  // namespace scatterwright
