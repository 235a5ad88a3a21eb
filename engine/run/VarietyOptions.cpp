#include "engine/run/VarietyOptions.h"

#include "engine/run/DecimalText.h"
#include "engine/system/SceneTextRules.h"
#include "engine/system/Utf8AndBlanks.h"

#include <charconv>
#include <cmath>

namespace scatterwright {

namespace {

// ReadDecimals compares one character against '0' plus this, so it has to stay a single digit.
constexpr int kMostDecimals = 4;
constexpr double kMostLean = 90;

// A finite number with nothing but blanks around it, read the same in every locale.
std::optional<double> ParseReal(std::string_view text)
{
    std::string_view number = TrimBlanks(text);
    // from_chars takes no plus sign; a typed "+3" is still plainly a number.
    if (!number.empty() && number.front() == '+')
        number.remove_prefix(1);
    // Blank text and a lone "+" both end here.
    if (number.empty())
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Conversion stops at the first character that does not fit, so "1.5x" is caught by the end
    // check; "inf" and "nan" convert without error and are caught by isfinite.
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        return std::nullopt;
    return value == 0 ? 0 : value;  // a typed "-0" is 0
}

RunError Refusal(RunField field, RunProblem problem, std::string_view text, RunField lowerField = RunField::SceneFile)
{
    RunError error;
    error.field = field;
    error.problem = problem;
    error.text = std::string(text);
    error.upperField = lowerField;
    return error;
}

// Takes exactly one character from '0' to '4' once blanks are trimmed: " 2 " gives 2, while "02",
// "+2" and "2.0" are refused. A refusal leaves decimals as it was.
std::optional<RunError> ReadDecimals(const std::string& text, int& decimals)
{
    const std::string_view digits = TrimBlanks(text);
    if (digits.size() != 1 || digits[0] < '0' || digits[0] > '0' + kMostDecimals)
        return Refusal(RunField::SizeDecimals, RunProblem::DecimalsOutOfRange, text);
    decimals = digits[0] - '0';
    return std::nullopt;
}

std::optional<RunError> ReadFactor(RunField field, const std::string& text, double& factor)
{
    const auto value = ParseReal(text);
    if (!value)
        return Refusal(field, RunProblem::NotANumber, text);
    if (*value <= 0)
        return Refusal(field, RunProblem::NotAboveZero, text);
    if (*value > kLargestSceneNumber)
        return Refusal(field, RunProblem::BeyondAnyScene, text);
    factor = *value;
    return std::nullopt;
}

std::optional<RunError> ReadStretch(const VarietyForm& form, std::optional<StretchRange>& stretch)
{
    const bool hasMin = !TrimBlanks(form.stretchMin).empty();
    const bool hasMax = !TrimBlanks(form.stretchMax).empty();
    // Cleared first, so that two blank fields mean no stretch and a refusal leaves none behind.
    stretch.reset();
    if (!hasMin && !hasMax)
        return std::nullopt;
    if (!hasMin)
        return Refusal(RunField::StretchMin, RunProblem::MissingBound, form.stretchMin);
    if (!hasMax)
        return Refusal(RunField::StretchMax, RunProblem::MissingBound, form.stretchMax);
    StretchRange range;
    if (auto error = ReadFactor(RunField::StretchMin, form.stretchMin, range.min))
        return error;
    if (auto error = ReadFactor(RunField::StretchMax, form.stretchMax, range.max))
        return error;
    // Equal bounds pass and fix the stretch: 1.2 and 1.2 is a range of one value. The refusal
    // names both fields, as either could be the one mistyped.
    if (range.max < range.min)
        return Refusal(RunField::StretchMax, RunProblem::BelowMinimum, form.stretchMax, RunField::StretchMin);
    stretch = range;
    return std::nullopt;
}

std::optional<RunError> ReadLean(const std::string& text, double& lean)
{
    const auto value = ParseReal(text);
    if (!value)
        return Refusal(RunField::Lean, RunProblem::NotANumber, text);
    // Both ends are allowed: 0 and 90 pass, 90.5 does not.
    if (*value < 0 || *value > kMostLean)
        return Refusal(RunField::Lean, RunProblem::LeanOutOfRange, text);
    lean = *value;
    return std::nullopt;
}

// Keeps the rows in their order, which matters because the first entry stands for the object to
// replicate. Names are compared after trimming and with case, so "Tree" and " Tree " clash but
// "Tree" and "tree" do not.
std::optional<RunError> ReadMix(const std::vector<VarietyForm::MixRow>& rows, std::vector<MixEntry>& mix)
{
    mix.clear();
    for (const VarietyForm::MixRow& row : rows) {
        MixEntry entry;
        entry.object = std::string(TrimBlanks(row.object));
        if (!IsPovIdentifier(entry.object))
            return Refusal(RunField::MixObject, RunProblem::NotAnIdentifier, row.object);
        for (const MixEntry& earlier : mix)
            if (earlier.object == entry.object)
                return Refusal(RunField::MixObject, RunProblem::NamedTwice, entry.object);
        if (auto error = ReadFactor(RunField::MixWeight, row.weight, entry.weight))
            return error;
        mix.push_back(std::move(entry));
    }
    return std::nullopt;
}

}  // namespace

std::optional<RunError> ReadVariety(const VarietyForm& form, VarietyOptions& options)
{
    VarietyOptions read;
    if (auto error = ReadDecimals(form.sizeDecimals, read.sizeDecimals))
        return error;
    if (auto error = ReadStretch(form, read.stretch))
        return error;
    if (auto error = ReadLean(form.lean, read.lean))
        return error;
    if (auto error = ReadMix(form.mix, read.mix))
        return error;
    read.colors = SplitPatterns(form.colors);
    read.keepTexture = form.keepTexture;
    auto textures = ParseTextures(form.textures);
    if (auto* refusal = std::get_if<RunError>(&textures))
        return *refusal;
    read.textures = std::get<std::vector<MixEntry>>(std::move(textures));
    if (read.keepTexture && !read.textures.empty())
        return Refusal(RunField::KeepTexture, RunProblem::ExcludeEachOther, "", RunField::Textures);
    // The palette's colours would never be seen.
    if (!read.colors.empty() && (read.keepTexture || !read.textures.empty()))
        return Refusal(read.keepTexture ? RunField::KeepTexture : RunField::Textures, RunProblem::ExcludeEachOther, "",
                       RunField::Colors);
    options = std::move(read);
    return std::nullopt;
}

bool IsTexturePattern(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

std::variant<std::vector<MixEntry>, RunError> ParseTextures(std::string_view list)
{
    std::vector<MixEntry> textures;
    for (const std::string& item : SplitPatterns(list)) {
        const std::size_t colon = item.find(':');
        MixEntry entry;
        entry.object = std::string(TrimBlanks(std::string_view(item).substr(0, colon)));
        // A pattern is a name with * or ? in it; without them, a name POV-Ray can take.
        std::string letters = entry.object;
        std::erase_if(letters, [](char c) { return c == '*' || c == '?'; });
        const bool name = IsTexturePattern(entry.object)
                              ? letters.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_"
                                                          "0123456789")
                                    == std::string::npos
                              : CheckPovName(entry.object) == PovNameFault::None;
        if (!name)
            return Refusal(RunField::Textures, RunProblem::NotAnIdentifier, entry.object);
        if (colon != std::string::npos)
            if (auto error = ReadFactor(RunField::Textures, item.substr(colon + 1), entry.weight))
                return *error;
        textures.push_back(std::move(entry));
    }
    return textures;
}

// Each pattern is copied, so the result outlives text. Blanks inside a pattern stay; only those at
// its ends go.
std::vector<std::string> SplitPatterns(std::string_view text)
{
    std::vector<std::string> patterns;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view pattern = TrimBlanks(text.substr(0, comma));
        if (!pattern.empty())
            patterns.emplace_back(pattern);
        // The npos case needs its own branch: npos + 1 wraps to 0, which would hand back the same
        // text for ever. After a trailing comma, as in "a,", substr starts at the very end and
        // gives an empty view, which ends the loop.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return patterns;
}

VarietyForm FormOf(const VarietyOptions& options)
{
    VarietyForm form;
    form.sizeDecimals = std::to_string(options.sizeDecimals);
    if (options.stretch) {
        form.stretchMin = ShortestDecimal(options.stretch->min);
        form.stretchMax = ShortestDecimal(options.stretch->max);
    }
    form.lean = ShortestDecimal(options.lean);
    for (const MixEntry& entry : options.mix)
        form.mix.push_back({entry.object, ShortestDecimal(entry.weight)});
    for (const std::string& pattern : options.colors)
        form.colors += (form.colors.empty() ? "" : ", ") + pattern;
    form.keepTexture = options.keepTexture;
    for (const MixEntry& entry : options.textures)
        form.textures += (form.textures.empty() ? "" : ", ") + entry.object
                         + (entry.weight == 1 ? "" : ":" + ShortestDecimal(entry.weight));
    return form;
}

std::string VarietyRecord(const VarietyOptions& options)
{
    std::string record;
    if (options.sizeDecimals != 0)
        record += " decimals=" + std::to_string(options.sizeDecimals);
    if (options.stretch)
        record += " stretch=" + ShortestDecimal(options.stretch->min) + "," + ShortestDecimal(options.stretch->max);
    if (options.lean != 0)
        record += " lean=" + ShortestDecimal(options.lean);
    if (!options.mix.empty()) {
        record += " mix=";
        for (std::size_t i = 0; i < options.mix.size(); ++i)
            record += (i ? "," : "") + options.mix[i].object + ":" + ShortestDecimal(options.mix[i].weight);
    }
    if (!options.colors.empty()) {
        record += " colors=";
        for (std::size_t i = 0; i < options.colors.size(); ++i)
            record += (i ? "," : "") + options.colors[i];
    }
    if (options.keepTexture)
        record += " keep-texture=on";
    if (!options.textures.empty()) {
        record += " textures=";
        for (std::size_t i = 0; i < options.textures.size(); ++i)
            record += (i ? "," : "") + options.textures[i].object + ":" + ShortestDecimal(options.textures[i].weight);
    }
    return record;
}

}  // namespace scatterwright
