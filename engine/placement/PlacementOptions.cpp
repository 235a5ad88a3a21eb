#include "engine/placement/PlacementOptions.h"

#include "engine/run/DecimalText.h"
#include "engine/system/SceneTextRules.h"
#include "engine/system/Utf8AndBlanks.h"

#include <charconv>
#include <cmath>
#include <tuple>

namespace scatterwright {

namespace {

// A value the field's rule refuses; the rule is worded to follow the field's name.
RunError BrokenRule(RunField field, std::string text, std::string rule)
{
    return FieldRunError(field, RunProblem::BreaksRule, std::move(text), std::move(rule));
}

RunError Refusal(RunField field, RunProblem problem, RunField other = RunField::SceneFile)
{
    // The second field matters where two settings exclude each other; problems of one field leave
    // it at the default SceneFile.
    RunError error;
    error.field = field;
    error.problem = problem;
    error.upperField = other;
    return error;
}

std::optional<RunError> CheckTurn(const PlacementForm& form, UpAxis up, bool randomRotation)
{
    if (!form.turn.any())
        return Refusal(RunField::TurnAbout, RunProblem::NoAxis);
    if (form.onFloor && !StaysUpright(randomRotation, form.turn, up)) {
        RunError refusal = Refusal(RunField::OnFloor, RunProblem::FloorNeedsTurnY);
        refusal.text = std::string(1, up.letter());
        return refusal;
    }
    return std::nullopt;
}

// A number within [low, high], or the refusal naming the field.
std::optional<RunError> ReadBounded(RunField field, const std::string& text, double low, double high,
                                    const std::string& rule, double& value)
{
    const std::optional<double> number = ParseDistance(text);
    // Both bounds belong to the range. With the infinite bounds ReadHeights passes, what remains
    // is ParseDistance's demand for a finite number.
    if (!number || *number < low || *number > high)
        return BrokenRule(field, text, rule);
    // Negative zero compares equal to 0 and is stored as plain 0, so its sign reaches neither the
    // form nor the comment.
    value = *number == 0 ? 0 : *number;
    return std::nullopt;
}

std::optional<RunError> ReadHeights(const PlacementForm& form, PlacementOptions& read)
{
    const bool fromEmpty = TrimBlanks(form.heightFrom).empty(), toEmpty = TrimBlanks(form.heightTo).empty();
    if (fromEmpty && toEmpty)
        return std::nullopt;
    const std::string rule = "must be two numbers, from and to, or both empty for any height";
    HeightRange range;
    if (auto refusal = ReadBounded(RunField::HeightFrom, form.heightFrom, -HUGE_VAL, HUGE_VAL, rule, range.from))
        return refusal;
    if (auto refusal = ReadBounded(RunField::HeightTo, form.heightTo, -HUGE_VAL, HUGE_VAL, rule, range.to))
        return refusal;
    for (const auto& [field, text, height] : {std::tuple{RunField::HeightFrom, &form.heightFrom, range.from},
                                              std::tuple{RunField::HeightTo, &form.heightTo, range.to}})
        if (std::fabs(height) > kLargestSceneNumber)
            return BrokenRule(field, *text, "is more than 1000000000 from 0, far beyond any scene");
    if (range.from > range.to) {
        RunError reversed = Refusal(RunField::HeightTo, RunProblem::FromAboveTo);
        reversed.text = form.heightTo;
        reversed.upperText = form.heightFrom;
        return reversed;
    }
    read.heights = range;
    return std::nullopt;
}

// The object to stand on and its filters, read only when the copies stand on an object.
std::optional<RunError> ReadStandOn(const PlacementForm& form, PlacementOptions& read)
{
    if (!form.onObject)
        return std::nullopt;
    if (form.onFloor)
        return Refusal(RunField::StandOn, RunProblem::ExcludeEachOther, RunField::OnFloor);
    const std::string name(TrimBlanks(form.on));
    if (!IsPovIdentifier(name))
        return BrokenRule(RunField::StandOnName, form.on,
                          "needs the name of an object declared in the scene, " + std::string(kIdentifierRule));
    read.on = name;
    read.overEverySide = form.overEverySide;
    if (auto refusal = ReadBounded(RunField::Align, form.align, kAlignRule.low, kAlignRule.high,
                                   std::string(kAlignRule.rule), read.align))
        return refusal;
    const NumberRule& slope = form.overEverySide ? kMaxTiltRule : kMaxSlopeRule;
    if (auto refusal = ReadBounded(RunField::MaxSlope, form.maxSlope, slope.low, slope.high, std::string(slope.rule),
                                   read.maxSlope))
        return refusal;
    return ReadHeights(form, read);
}

}  // namespace

std::optional<std::uint32_t> ParseSeed(std::string_view text)
{
    const std::string_view digits = TrimBlanks(text);
    // Signs, points and exponents stop here, so "-1", "+5" and "1e3" are no seeds.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::uint32_t seed = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seed);
    // A value too large for 32 bits, such as 4294967296, comes back as an error and is refused,
    // not wrapped round to 0. Leading zeros are harmless: "007" is 7.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return seed;
}

std::optional<TurnAxes> ParseTurnLetters(std::string_view letters)
{
    // Letters can only switch axes on, so order and repeats do not matter: "ZXz" gives x and z.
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
    // The order is fixed, so equal axes give equal text, which ParseTurnLetters reads back to the
    // same axes.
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
    // An empty list is a good answer, no names, and must stay distinct from the nothing that
    // reports a bad name.
    if (TrimBlanks(list).empty())
        return names;
    for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        // Without a further comma the length is npos, which takes the rest of the list. In "House,
        // Path" the comma is at 5, giving "House"; the next piece starts at 6 and is trimmed to
        // "Path".
        const std::string_view name =
            TrimBlanks(list.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (!IsPovIdentifier(name))
            return std::nullopt;
        names.emplace_back(name);
        if (comma == std::string_view::npos)
            return names;
        // After a comma at the very end, start equals the list's size, which substr still accepts,
        // giving an empty piece.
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
    // from_chars stops at the first character it cannot use, so "1.5m" is caught by the end test;
    // it also reads "inf" and "nan", which the last test refuses.
    if (error != std::errc() || end != unsigned_.data() + unsigned_.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<RunError> ReadClusters(std::string_view count, std::string_view radius, std::string_view falloff,
                                     ClusterOptions& clusters)
{
    const std::optional<double> shrink = TrimBlanks(falloff).empty() ? 0 : ParseDistance(falloff);
    if (!shrink || !(*shrink >= 0 && *shrink <= kMaxClusterFalloff))
        return BrokenRule(RunField::ClusterFalloff, std::string(falloff),
                          "must be a number from 0 (the copies keep their sizes) to 1");
    if (TrimBlanks(count).empty() && TrimBlanks(radius).empty()) {
        if (*shrink > 0)
            return BrokenRule(RunField::ClusterFalloff, std::string(falloff),
                              "shrinks copies towards the edge of their clusters, so it needs a number of clusters "
                              "and their radius");
        clusters = {};
        return std::nullopt;
    }
    const std::string_view digits = TrimBlanks(count);
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || number < 1
        || number > kMaxClusters)
        return BrokenRule(RunField::ClusterCount, std::string(count),
                          "must be a whole number of clusters from 1 to " + std::to_string(kMaxClusters));
    const std::optional<double> distance = ParseDistance(radius);
    if (!distance || !(*distance > 0) || *distance > kMaxClusterRadius)
        return BrokenRule(RunField::ClusterRadius, std::string(radius),
                          "must be a distance in scene units above 0 and at most "
                              + ShortestDecimal(kMaxClusterRadius));
    clusters = ClusterOptions{number, *distance, *shrink == 0 ? 0 : *shrink};
    return std::nullopt;
}

std::optional<RunError> ReadPlacement(const PlacementForm& form, PlacementOptions& options, bool randomRotation)
{
    PlacementOptions read;
    if (!TrimBlanks(form.seed).empty()) {
        read.seed = ParseSeed(form.seed);
        if (!read.seed)
            return BrokenRule(RunField::Seed, form.seed,
                              "must be a whole number from 0 to 4294967295, or empty for a new scatter every run");
    }
    const std::optional<UpAxis> up = ParseUpAxis(form.up);
    if (!up)
        return BrokenRule(RunField::UpAxis, form.up, "must be y or z");
    read.up = *up;
    if (auto refusal = CheckTurn(form, read.up, randomRotation))
        return refusal;
    read.turn = form.turn;

    const std::optional<double> apart = ParseDistance(form.apart);
    if (!apart)
        return BrokenRule(RunField::KeepApart, form.apart, "must be a distance in scene units, 0 for none");
    if (*apart < 0)
        return BrokenRule(RunField::KeepApart, form.apart, "cannot be negative");
    if (*apart > kLargestSceneNumber)
        return BrokenRule(RunField::KeepApart, form.apart, "is more than 1000000000, far beyond any scene");
    read.apart = *apart == 0 ? 0 : *apart;  // a typed "-0" is no distance either
    read.onFloor = form.onFloor;
    read.densityMap = form.densityMap;
    if (auto refusal = ReadStandOn(form, read))
        return refusal;

    const auto avoid = ParseNames(form.avoid);
    if (!avoid)
        return BrokenRule(RunField::Avoid, form.avoid,
                          "must be names of objects declared in the scene, separated by commas");
    read.avoid = *avoid;
    // Copies on an object are placed by their traces, which know nothing of the avoided objects.
    if (!read.avoid.empty() && read.standsOnObject()) {
        RunError both = Refusal(RunField::Avoid, RunProblem::ExcludeEachOther, RunField::StandOn);
        both.text = form.avoid;
        return both;
    }
    const std::optional<double> margin = ParseDistance(form.avoidMargin);
    if (!margin || *margin < 0)
        return BrokenRule(RunField::AvoidMargin, form.avoidMargin, "must be a distance in scene units, 0 or more");
    if (*margin > kLargestSceneNumber)
        return BrokenRule(RunField::AvoidMargin, form.avoidMargin, "is more than 1000000000, far beyond any scene");
    read.avoidMargin = *margin == 0 ? 0 : *margin;
    if (auto refusal = ReadClusters(form.clusterCount, form.clusterRadius, form.clusterFalloff, read.clusters))
        return refusal;
    if (auto refusal = ReadView(form.view, read.view))
        return refusal;
    const std::string_view decimals = TrimBlanks(form.positionDecimals);
    if (decimals.size() != 1 || decimals[0] < '0' || decimals[0] > '4')
        return BrokenRule(RunField::PositionDecimals, form.positionDecimals,
                          "must be a whole number from 0 (whole positions) to 4");
    read.positionDecimals = decimals[0] - '0';
    read.asManyAsFit = form.asManyAsFit;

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
    form.overEverySide = options.overEverySide;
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
    if (options.clusters.gathers()) {
        form.clusterCount = std::to_string(options.clusters.count);
        form.clusterRadius = ShortestDecimal(options.clusters.radius);
        if (options.clusters.fallsOff())
            form.clusterFalloff = ShortestDecimal(options.clusters.falloff);
    }
    form.view = ViewFormOf(options.view);
    form.positionDecimals = std::to_string(options.positionDecimals);
    form.asManyAsFit = options.asManyAsFit;
    form.up = std::string(1, options.up.letter());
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
    if (options.positionDecimals != 0)
        settings += " position-decimals=" + std::to_string(options.positionDecimals);
    if (options.standsOnObject()) {
        settings += (options.overEverySide ? " over=" : " on=") + options.on;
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
    if (options.clusters.gathers())
        settings +=
            " clusters=" + std::to_string(options.clusters.count) + "," + ShortestDecimal(options.clusters.radius);
    if (options.clusters.fallsOff())
        settings += " cluster-falloff=" + ShortestDecimal(options.clusters.falloff);
    settings += ViewRecord(options.view);
    if (options.asManyAsFit)
        settings += " as-many-as-fit=on";
    if (options.up.z)
        settings += " up=z";
    settings += more;
    return settings.empty() ? "" : "// Placement:" + settings;
}

}  // namespace scatterwright
