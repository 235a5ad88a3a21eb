#include "engine/modCommon.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <ctime>
#include <limits>
#include <utility>

namespace scatterwright {

std::vector<ColorRow> ColorTable;
std::int16_t ColorCount = 0;

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Local time differs from UTC by an offset that changes only at daylight-saving
// transitions, so it is looked up again only when the wall-clock second moves on.
std::int64_t LocalOffsetSeconds(std::time_t now)
{
    static std::time_t cachedFor = -1;
    static std::int64_t cachedOffset = 0;
    if (now != cachedFor) {
        std::tm local{};
        localtime_r(&now, &local);
        cachedOffset = local.tm_gmtoff;
        cachedFor = now;
    }
    return cachedOffset;
}

TimeOfDayClock clockInUse = SystemTimeOfDay;

// One generator for the whole program. Re-seeding mixes the clock into the
// running state instead of replacing it, so two draws within one clock tick
// still differ.
class Generator final {
public:
    // The output is mixed thoroughly, so the clock's bits can go into the state as they are.
    void reseed(double timeOfDay) { m_state ^= std::bit_cast<std::uint64_t>(timeOfDay); }

    // A real in [0, 1) with 53 random bits.
    double next()
    {
        m_state += 0x9E3779B97F4A7C15ULL;
        return static_cast<double>(Mix(m_state) >> 11) * 0x1.0p-53;
    }

private:
    static std::uint64_t Mix(std::uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    std::uint64_t m_state = 0x2545F4914F6CDD1DULL;
};

Generator& TheGenerator()
{
    static Generator generator;
    return generator;
}

UniformSource& Substitute()
{
    static UniformSource source;
    return source;
}

double ReseedAndDraw()
{
    TheGenerator().reseed(clockInUse());
    const double r = TheGenerator().next();
    return Substitute() ? Substitute()() : r;
}

// The smallest and largest floor(v) for v = (upper - (lower - 1)) * r + lower, r in [0, 1).
std::pair<double, double> RandIntBounds(double lower, std::int16_t upper)
{
    const double end = static_cast<double>(upper) + 1;  // v approaches this as r approaches 1
    const double first = std::floor(lower);
    if (lower < end)
        return {first, static_cast<double>(upper)};
    if (lower == end)
        return {first, first};
    return {end, first};
}

}  // namespace

double SystemTimeOfDay()
{
    // The coarse clock is read from memory without asking the processor's
    // time-stamp counter: every draw reads it, and its few milliseconds of
    // resolution are plenty for a value that is folded into running state.
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    const auto local = static_cast<std::int64_t>(now.tv_sec) + LocalOffsetSeconds(now.tv_sec);
    return static_cast<double>(local % kSecondsPerDay) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void SetTimeOfDayClock(TimeOfDayClock clock) { clockInUse = clock ? clock : SystemTimeOfDay; }

void SetUniformSourceForTesting(UniformSource source) { Substitute() = std::move(source); }

bool RandIntFitsInt16(double lower, std::int16_t upper)
{
    if (!std::isfinite(lower))
        return false;
    const auto [low, high] = RandIntBounds(lower, upper);
    return low >= std::numeric_limits<std::int16_t>::min() && high <= std::numeric_limits<std::int16_t>::max();
}

std::int16_t RandInt(double lower, std::int16_t upper)
{
    const double r = ReseedAndDraw();
    const double v = (static_cast<double>(upper) - (lower - 1)) * r + lower;
    // Rounding in the product can land v exactly on its open end; keep the
    // result among the values the formula can give.
    const auto [low, high] = RandIntBounds(lower, upper);
    return static_cast<std::int16_t>(std::clamp(std::floor(v), low, high));
}

const std::string& RandColor()
{
    static const std::string none;
    const double r = ReseedAndDraw();
    if (ColorCount <= 0 || ColorTable.empty())
        return none;
    const auto row = static_cast<std::size_t>(std::floor(ColorCount * r));
    return ColorTable[std::min(row, ColorTable.size() - 1)].Color;
}

}  // namespace scatterwright
