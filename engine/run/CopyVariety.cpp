#include "engine/run/CopyVariety.h"

#include "engine/run/DecimalText.h"

#include <algorithm>
#include <cmath>

namespace scatterwright {

namespace {

// A real drawn uniformly in [lower, upper].
double Between(RandomSource& source, double lower, double upper) { return lower + (upper - lower) * source.next(); }

double DrawDecimalSize(RandomSource& source, const ReplicationSettings& settings)
{
    const int decimals = settings.Variety.sizeDecimals;
    const auto range = DecimalRange(settings.MinObjectSize, settings.MaxObjectSizeExact, decimals);
    // With one decimal and a maximum of 2.57, a draw of 2.56 rounds to 2.6 and is brought back to
    // 2.5.
    const double drawn =
        RoundToDecimals(Between(source, settings.MinObjectSize, settings.MaxObjectSizeExact), decimals);
    // Rounding may step past a limit that has more decimals than the sizes; the
    // settings were refused when no size lies within them.
    return range ? std::clamp(drawn, range->first, range->second) : drawn;
}

double DrawStretch(RandomSource& source, const StretchRange& stretch)
{
    return std::clamp(RoundToDecimals(Between(source, stretch.min, stretch.max), kStretchDecimals), stretch.min,
                      stretch.max);
}

CopyLean DrawLean(RandomSource& source, double most)
{
    CopyLean lean;
    lean.angle = std::min(RoundToDecimals(Between(source, 0, most), kLeanDecimals), most);
    lean.direction = RoundToDecimals(360 * source.next(), kLeanDecimals);
    // 359.9996 rounds to 360, the same direction as 0, so the result stays below 360.
    if (lean.direction >= 360)
        lean.direction = 0;
    return lean;
}

// One entry by weight: a mix's object, or a texture.
std::string_view DrawObject(RandomSource& source, const std::vector<MixEntry>& mix)
{
    double total = 0;
    for (const MixEntry& entry : mix)
        total += entry.weight;
    const double drawn = total * source.next();
    double reached = 0;
    for (const MixEntry& entry : mix) {
        reached += entry.weight;
        if (drawn < reached)
            return entry.object;
    }
    // Rounding in the sum can leave the last weight's end just short of the total.
    return mix.back().object;
}

}  // namespace

CopyVariety DrawVariety(RandomSource& source, const ReplicationSettings& settings)
{
    const VarietyOptions& options = settings.Variety;
    CopyVariety variety;
    if (settings.RandomObjectSizes && options.sizeDecimals > 0)
        variety.size = DrawDecimalSize(source, settings);
    if (options.stretch)
        variety.stretch = DrawStretch(source, *options.stretch);
    if (options.lean > 0)
        variety.lean = DrawLean(source, options.lean);
    if (!options.mix.empty())
        variety.object = DrawObject(source, options.mix);
    if (!settings.Textures.empty())
        variety.texture = DrawObject(source, settings.Textures);
    return variety;
}

double WidthScale(const CopyVariety& variety, const ReplicationSettings& settings, std::int16_t wholeSize)
{
    if (variety.size)
        return *variety.size;
    return settings.RandomObjectSizes ? wholeSize : 1;
}

double ShrunkScale(double scale, double factor)
{
    return factor == 1 ? scale : ToFifteenDigits(scale * factor);
}

double HeightScale(const CopyVariety& variety, const ReplicationSettings& settings, std::int16_t wholeSize)
{
    const double width = WidthScale(variety, settings, wholeSize);
    if (!variety.stretch)
        return width;
    // A size of 1.5 times a stretch of 1.2345 is 1.85175, with 1 + 4 decimals; rounding there
    // drops only floating-point noise. A whole size adds no decimals.
    const int sizeDecimals = variety.size ? settings.Variety.sizeDecimals : 0;
    return RoundToDecimals(width * *variety.stretch, sizeDecimals + kStretchDecimals);
}

}  // namespace scatterwright
