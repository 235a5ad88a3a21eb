#include "engine/run/ReplicationSettings.h"

#include "engine/run/DecimalText.h"
#include "engine/system/SceneTextRules.h"
#include "engine/run/modCommon.h"
#include "engine/system/Utf8AndBlanks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <limits>
#include <utility>

namespace scatterwright {

namespace {

// Compares characters directly, so the answer does not depend on the locale and bytes above 127
// are simply no digits.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the number (sign, digits, decimal point, exponent) at the start of text.
std::size_t NumberLength(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Digits on both sides of the point count together, so "5." and ".5" are numbers, while "-"
    // and "." have no digit and give length 0.
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    // An exponent counts only when digits follow it: "2e" reads as 2.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // j runs ahead and i follows only once a digit is found: "2e+3" gives length 4, while
        // "2e+" keeps length 1.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

// The decimal point is always a full stop, whatever the user's locale says.
double ParseNumber(std::string_view number)
{
    // Made once on first use and kept for the life of the program, so it is never freed.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    // strtod_l needs a terminating null, which a view need not have. The copy also hides what
    // NumberLength left out: of "0x10" only "0" is passed on, where the full text would be read as
    // hexadecimal 16.
    const std::string copy(number);
    return strtod_l(copy.c_str(), nullptr, cLocale);
}

// Text boxes hand over LF, CR LF or CR; the scene file uses CR LF throughout.
std::string WithCrLfLineBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += "\r\n";
            // Skips the LF of a CR LF pair, which would otherwise become a second line break.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (text[i] == '\n') {
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

// Text that goes into the scene as it is, between the #include line's quotes.
std::optional<RunError> ReadIncludeFileName(const std::string& text)
{
    if (text.find('"') != std::string::npos)
        return FieldRunError(RunField::IncludeFileName, RunProblem::HoldsDoubleQuote, text);
    if (HasControlCharacter(text))
        return FieldRunError(RunField::IncludeFileName, RunProblem::HoldsControlCharacter, text);
    // The closing quote follows the name directly, and a backslash before it could make the quote
    // part of the name.
    if (text.ends_with('\\'))
        return FieldRunError(RunField::IncludeFileName, RunProblem::EndsInBackslash, text);
    return std::nullopt;
}

// A name that stands in the scene where POV-Ray expects a declared one.
std::optional<RunError> ReadPovName(RunField field, const std::string& name)
{
    switch (CheckPovName(name)) {
    case PovNameFault::None: return std::nullopt;
    case PovNameFault::NotAnIdentifier: return FieldRunError(field, RunProblem::NotAnIdentifier, name);
    case PovNameFault::ReservedWord: return FieldRunError(field, RunProblem::ReservedWord, name);
    case PovNameFault::TooLong: return FieldRunError(field, RunProblem::NameTooLong, name);
    }
    // Reached only by a value outside the cases above; without a default in the switch, a compiler
    // can warn when a new fault has no case.
    return std::nullopt;
}

// Blanks and line breaks around the name come from pasting it and are dropped.
std::optional<RunError> ReadObjectName(const std::string& text, std::string& name)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::string_view trimmed = text;
    while (!trimmed.empty() && blank(trimmed.front()))
        trimmed.remove_prefix(1);
    while (!trimmed.empty() && blank(trimmed.back()))
        trimmed.remove_suffix(1);
    // Assigned before the checks, so name is changed even when an error is returned; ReadSettings
    // passes in its local settings for that reason to stay without effect on the caller.
    name = trimmed;
    if (name.empty())
        return FieldRunError(RunField::ObjectName, RunProblem::Empty, name);
    return ReadPovName(RunField::ObjectName, name);
}

// A colour expression such as "rgb <1, 0.5, 0>" is the user's to write; only
// what would break its line or its pigment block is refused.
std::optional<RunError> ReadObjectColor(const std::string& text)
{
    // Blanks are trimmed for this test only; ReadSettings keeps the colour as it was typed.
    if (TrimBlanks(text).empty())
        return FieldRunError(RunField::ObjectColor, RunProblem::Empty, text);
    if (HasControlCharacter(text))
        return FieldRunError(RunField::ObjectColor, RunProblem::HoldsControlCharacter, text);
    if (!ColourBreaker(text).empty())
        return FieldRunError(RunField::ObjectColor, RunProblem::BreaksTheColour, text);
    return std::nullopt;
}

// The modifiers are the user's own scene text; they only have to end inside
// the copy's texture block.
std::optional<RunError> ReadTexture(const std::string& text)
{
    if (CheckTexture(text) != TextureFault::None)
        return FieldRunError(RunField::Texture, RunProblem::BreaksTheTexture, text);
    return std::nullopt;
}

// A pair of limits whose random draws must fit the scene's 16-bit numbers.
struct Limits {
    // Refers to the form's texts without copying them, so it must not outlive the form.
    RunField lowerField;
    const std::string& lowerText;
    RunField upperField;
    const std::string& upperText;
};

std::optional<RunError> ReadLimits(const Limits& limits, double& lower, std::int16_t& upper, double& upperExact)
{
    const double exact = LeadingNumber(limits.upperText);
    const auto rounded = RoundToInt16(exact);
    if (!rounded)
        return FieldRunError(limits.upperField, RunProblem::NotAWholeNumber, limits.upperText);
    lower = LeadingNumber(limits.lowerText);
    upper = *rounded;
    upperExact = exact;
    if (!RandIntFitsInt16(lower, upper)) {
        RunError error;
        error.field = limits.lowerField;
        error.problem = RunProblem::DrawsOutsideSixteenBits;
        error.text = limits.lowerText;
        error.upperField = limits.upperField;
        error.upperText = limits.upperText;
        return error;
    }
    return std::nullopt;
}

// A sign and digits, and nothing else but the blanks around them.
bool IsWrittenAsWholeNumber(std::string_view text)
{
    text = TrimBlanks(text);
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    // Catches empty text and a lone sign, which the loop below would let through.
    if (text.empty())
        return false;
    for (const char c : text)
        if (!IsDigit(c))
            return false;
    return true;
}

bool IsSize(RunField field) { return field == RunField::MinObjectSize || field == RunField::MaxObjectSize; }

// A whole number written out, or one with digits after a decimal point: "0.5", "-1.25".
bool IsWrittenAsDecimalNumber(std::string_view text)
{
    text = TrimBlanks(text);
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos)
        return IsWrittenAsWholeNumber(text);
    // The split is at the first point, so "1.2.3" leaves "2.3" as its fraction and is refused.
    // ".5" and "5." are refused too, though LeadingNumber can read them.
    const std::string_view fraction = text.substr(point + 1);
    return IsWrittenAsWholeNumber(text.substr(0, point)) && !fraction.empty()
           && fraction.find_first_not_of("0123456789") == std::string_view::npos;
}

// field is the limit at fault and upperField takes the other one, whichever that is: for a maximum
// below the minimum, upperField is MinObjectSize.
RunError SizeRangeError(RunField field, RunProblem problem, const ReplicationForm& form)
{
    RunError error;
    error.field = field;
    error.problem = problem;
    error.text = field == RunField::MinObjectSize ? form.MinObjectSize : form.MaxObjectSize;
    error.upperField = field == RunField::MinObjectSize ? RunField::MaxObjectSize : RunField::MinObjectSize;
    error.upperText = field == RunField::MinObjectSize ? form.MaxObjectSize : form.MinObjectSize;
    return error;
}

// Sizes with decimals: both limits as they stand, above 0, the maximum not
// below the minimum, and at least one size of that many decimals between them.
std::optional<RunError> ReadDecimalSizes(const ReplicationForm& form, int decimals, ReplicationSettings& s)
{
    const double lower = LeadingNumber(form.MinObjectSize);
    const double upper = LeadingNumber(form.MaxObjectSize);
    // Text without a number reads as 0 and is refused here; the finite test catches one too large
    // for a double, such as "1e999".
    if (!std::isfinite(lower) || lower <= 0)
        return SizeRangeError(RunField::MinObjectSize, RunProblem::NotAboveZero, form);
    if (!std::isfinite(upper) || upper <= 0)
        return SizeRangeError(RunField::MaxObjectSize, RunProblem::NotAboveZero, form);
    if (upper < lower)
        return SizeRangeError(RunField::MaxObjectSize, RunProblem::BelowMinimum, form);
    // The 16-bit maximum must exist even though the exact one is kept beside it: "2.5" is stored
    // as 2 and as 2.5.
    const auto rounded = RoundToInt16(upper);
    if (!rounded)
        return SizeRangeError(RunField::MaxObjectSize, RunProblem::NotAWholeNumber, form);
    // With one decimal, 0.11 to 0.19 is refused, because 0.1 lies below the range and 0.2 above
    // it.
    if (!DecimalRange(lower, upper, decimals))
        return SizeRangeError(RunField::MinObjectSize, RunProblem::NoSizeWithDecimals, form);
    s.MinObjectSize = lower;
    s.MaxObjectSize = *rounded;
    s.MaxObjectSizeExact = upper;
    return std::nullopt;
}

// Whole sizes are drawn from floor(lower) to upper, or from upper + 1 to
// floor(lower) when the range is reversed; a scale of 0 or below flattens or
// mirrors a copy, and POV-Ray changes a scale of 0 to 1.
std::optional<RunError> RefuseSizesReachingZero(const ReplicationForm& form, double lower, std::int16_t upper)
{
    if (lower <= upper + 1 && std::floor(lower) <= 0)
        return SizeRangeError(RunField::MinObjectSize, RunProblem::SizeReachesZero, form);
    if (lower > upper + 1 && upper + 1 <= 0)
        return SizeRangeError(RunField::MaxObjectSize, RunProblem::SizeReachesZero, form);
    return std::nullopt;
}

// The object's own texture and textures drawn for the copies replace the
// pigment a run writes; a colour, a palette or texture modifiers given beside
// the one would never be seen, and a colour beside the other neither.
std::optional<RunError> RefuseTextureConflicts(const ReplicationSettings& s)
{
    const auto conflict = [](RunField field, RunField other) {
        RunError error = FieldRunError(field, RunProblem::ExcludeEachOther, "");
        error.upperField = other;
        return error;
    };
    for (const RunField field : {RunField::KeepTexture, RunField::Textures}) {
        if (field == RunField::KeepTexture ? !s.Variety.keepTexture : s.Variety.textures.empty())
            continue;
        if (!s.RandomObjectColors)
            return conflict(field, RunField::ObjectColor);
        if (!s.Variety.colors.empty())
            return conflict(field, RunField::Colors);
        if (field == RunField::KeepTexture && !s.Texture.empty())
            return conflict(field, RunField::Texture);
    }
    return std::nullopt;
}

// The mix's first object is the object to replicate, whatever the list named
// when it was made; it must then stand in the list once.
std::optional<RunError> ReadMixHead(ReplicationSettings& s)
{
    std::vector<MixEntry>& mix = s.Variety.mix;
    if (mix.empty())
        return std::nullopt;
    if (s.ObjectName.empty())
        return FieldRunError(RunField::ObjectName, RunProblem::NotAnIdentifier, s.ObjectName);
    // Changes only the copy of the mix inside s. The search below starts at 1 because this entry
    // now bears the name itself.
    mix.front().object = s.ObjectName;
    for (std::size_t i = 1; i < mix.size(); ++i)
        if (mix[i].object == s.ObjectName)
            return FieldRunError(RunField::MixObject, RunProblem::NamedTwice, s.ObjectName);
    return std::nullopt;
}

}  // namespace

// Blanks are dropped even between digits, so "1 000" reads as 1000. What follows the number is
// ignored: "12 cm" gives 12 and "abc" gives 0.
double LeadingNumber(std::string_view text)
{
    std::string compact;
    compact.reserve(text.size());
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\n')
            compact += c;
    const std::size_t length = NumberLength(compact);
    return length == 0 ? 0.0 : ParseNumber(std::string_view(compact).substr(0, length));
}

std::optional<std::int16_t> RoundToInt16(double value)
{
    // Must come first: NaN compares false with both bounds, so it would pass the range test and
    // reach a cast that is undefined for it.
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value);  // the default rounding mode sends halves to even
    // Tested after rounding: 32767.4 becomes 32767 and fits, 32767.5 becomes 32768 and does not.
    if (rounded < std::numeric_limits<std::int16_t>::min() || rounded > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(rounded);
}

std::optional<std::int16_t> WholeTextInt16(std::string_view text)
{
    text = TrimBlanks(text);
    const std::size_t length = NumberLength(text);
    // Refuses anything after the number, as in "12 cm", and blanks inside it. A fraction or an
    // exponent is accepted: "2.5" gives 2 and "1e3" gives 1000.
    if (length == 0 || length != text.size())
        return std::nullopt;
    return RoundToInt16(ParseNumber(text));
}

std::optional<RunError> CheckStrictNumbers(const ReplicationForm& form, const std::vector<RunField>& fields,
                                           const VarietyOptions& variety, int positionDecimals)
{
    const std::pair<RunField, const std::string&> numbers[] = {{RunField::Replications, form.Replications},
                                                               {RunField::MinObjectSize, form.MinObjectSize},
                                                               {RunField::MaxObjectSize, form.MaxObjectSize},
                                                               {RunField::AreaX1, form.AreaX1},
                                                               {RunField::AreaY1, form.AreaY1},
                                                               {RunField::AreaZ1, form.AreaZ1},
                                                               {RunField::AreaX2, form.AreaX2},
                                                               {RunField::AreaY2, form.AreaY2},
                                                               {RunField::AreaZ2, form.AreaZ2}};
    for (const auto& [field, text] : numbers) {
        if (std::find(fields.begin(), fields.end(), field) == fields.end())
            continue;
        if (field == RunField::Replications) {
            const auto copies = IsWrittenAsWholeNumber(text) ? WholeTextInt16(text) : std::nullopt;
            if (!copies || *copies < 1)
                return FieldRunError(field, RunProblem::NotACopyCount, text);
        } else if ((IsSize(field) && variety.sizeDecimals > 0) || (!IsSize(field) && positionDecimals > 0)) {
            if (!IsWrittenAsDecimalNumber(text))
                return FieldRunError(field, RunProblem::NotANumber, text);
        } else if (!IsWrittenAsWholeNumber(text)) {
            // Their range is ReadSettings' to check, which words it against the other limit.
            return FieldRunError(field, RunProblem::NotAWholeNumber, text);
        }
    }
    return std::nullopt;
}

int DecimalsWritten(std::string_view text)
{
    text = TrimBlanks(text);
    const std::size_t point = text.find('.');
    if (!IsWrittenAsDecimalNumber(text) || point == std::string_view::npos)
        return 0;
    return static_cast<int>(text.size() - point - 1);
}

std::string DecimalsOfLimits(std::initializer_list<std::string> limits)
{
    int most = 0;
    for (const std::string& limit : limits)
        most = std::max(most, DecimalsWritten(limit));
    return std::to_string(std::min(most, 4));
}

std::optional<RunError> ReadSettings(const ReplicationForm& form, ReplicationSettings& settings)
{
    return ReadSettings(form, VarietyOptions{}, settings);
}

std::optional<RunError> ReadSettings(const ReplicationForm& form, const VarietyOptions& variety,
                                     ReplicationSettings& settings)
{
    ReplicationSettings s;
    s.CreateMode = form.CreateMode;
    s.SelectedFile = form.SelectedFile;
    if (s.SelectedFile.empty())
        return FieldRunError(RunField::SceneFileName, RunProblem::Empty, "");
    // The include file is named in Create mode only.
    if (s.CreateMode)
        if (auto error = ReadIncludeFileName(form.IncludeFileName))
            return error;
    s.IncludeFileName = form.IncludeFileName;
    if (auto error = ReadObjectName(form.ObjectName, s.ObjectName))
        return error;

    const auto replications = WholeTextInt16(form.Replications);
    if (!replications)
        return FieldRunError(RunField::Replications, RunProblem::NotAWholeNumber, form.Replications);
    s.Replications = *replications;

    s.RandomObjectColors = form.RandomObjectColors;
    if (!s.RandomObjectColors)
        if (auto error = ReadObjectColor(form.ObjectColor))
            return error;
    s.ObjectColor = form.ObjectColor;
    if (auto error = ReadTexture(form.Texture))
        return error;
    s.Texture = WithCrLfLineBreaks(form.Texture);
    s.RandomObjectRotation = form.RandomObjectRotation;
    s.RandomObjectSizes = form.RandomObjectSizes;

    if (s.RandomObjectSizes && variety.sizeDecimals > 0) {
        if (auto error = ReadDecimalSizes(form, variety.sizeDecimals, s))
            return error;
    } else if (s.RandomObjectSizes) {
        if (auto error =
                ReadLimits({RunField::MinObjectSize, form.MinObjectSize, RunField::MaxObjectSize, form.MaxObjectSize},
                           s.MinObjectSize, s.MaxObjectSize, s.MaxObjectSizeExact))
            return error;
        if (auto error = RefuseSizesReachingZero(form, s.MinObjectSize, s.MaxObjectSize))
            return error;
        s.MaxObjectSizeExact = s.MaxObjectSize;
    }
    if (auto error = ReadLimits({RunField::AreaX1, form.AreaX1, RunField::AreaX2, form.AreaX2}, s.AreaX1, s.AreaX2,
                                s.AreaX2Exact))
        return error;
    if (auto error = ReadLimits({RunField::AreaY1, form.AreaY1, RunField::AreaY2, form.AreaY2}, s.AreaY1, s.AreaY2,
                                s.AreaY2Exact))
        return error;
    if (auto error = ReadLimits({RunField::AreaZ1, form.AreaZ1, RunField::AreaZ2, form.AreaZ2}, s.AreaZ1, s.AreaZ2,
                                s.AreaZ2Exact))
        return error;

    s.Variety = variety;
    if (auto error = ReadMixHead(s))
        return error;
    if (auto error = RefuseTextureConflicts(s))
        return error;
    settings = std::move(s);
    return std::nullopt;
}

}  // namespace scatterwright
