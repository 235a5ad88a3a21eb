#include "engine/run/RandomSource.h"

#include <bit>
#include <ctime>

namespace scatterwright {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Local time differs from UTC by an offset that changes only at daylight-saving
// transitions, so it is looked up again only when the wall-clock second moves
// on. Each thread keeps its own copy, so a worker thread can draw as well.
std::int64_t LocalOffsetSeconds(std::time_t now)
{
    thread_local std::time_t cachedFor = -1;
    thread_local std::int64_t cachedOffset = 0;
    if (now != cachedFor) {
        std::tm local{};
        localtime_r(&now, &local);
        cachedOffset = local.tm_gmtoff;
        cachedFor = now;
    }
    return cachedOffset;
}

// splitmix64's output function: it mixes thoroughly, so the clock's bits can go
// into the state as they are.
std::uint64_t Mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

double TopBitsAsUnitReal(std::uint64_t bits) { return static_cast<double>(bits >> 11) * 0x1.0p-53; }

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

double ClockReseededSource::next()
{
    m_state ^= std::bit_cast<std::uint64_t>(m_clock());
    m_state += 0x9E3779B97F4A7C15ULL;
    return TopBitsAsUnitReal(Mix(m_state));
}

double SeededSource::next() { return TopBitsAsUnitReal(m_engine()); }

}  // namespace scatterwright
