#include "engine/run/RandomSource.h"

#include <bit>
#include <ctime>
#include <dlfcn.h>

namespace scatterwright {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

double TopBitsAsUnitReal(std::uint64_t bits) { return static_cast<double>(bits >> 11) * 0x1.0p-53; }

}  // namespace

std::uint64_t SplitMix64(std::uint64_t& state)
{
    state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The C library's clock_gettime looks up the kernel's function on every
// call; the kernel's own function, found once, reads the clock in about two
// thirds of the time, and every draw reads it. Where the kernel offers none,
// as under valgrind, the library's function stands in.
ClockReseededSource::ClockRead ClockReseededSource::CoarseClockRead()
{
    static const ClockRead read = [] {
        void* kernel = ::dlopen("linux-vdso.so.1", RTLD_NOW | RTLD_NOLOAD);
        void* found = kernel ? ::dlsym(kernel, "__vdso_clock_gettime") : nullptr;
        return found ? reinterpret_cast<ClockRead>(found) : &::clock_gettime;
    }();
    return read;
}

// The coarse clock is read from memory without asking the processor's
// time-stamp counter: every draw reads it, and its few milliseconds of
// resolution are plenty for a value that is folded into running state. Local
// time differs from UTC by an offset that changes only at daylight-saving
// transitions, so it is looked up only when the second moves on.
inline double ClockReseededSource::timeOfDay()
{
    timespec now{};
    m_read(CLOCK_REALTIME_COARSE, &now);
    if (now.tv_sec != m_second) [[unlikely]]
        startSecond(now.tv_sec);
    return m_secondStart + static_cast<double>(now.tv_nsec) * 1e-9;
}

void ClockReseededSource::startSecond(std::time_t second)
{
    std::tm local{};
    localtime_r(&second, &local);
    m_secondStart = static_cast<double>((static_cast<std::int64_t>(second) + local.tm_gmtoff) % kSecondsPerDay);
    m_second = second;
}

inline double ClockReseededSource::draw(double timeOfDay)
{
    // SplitMix64 mixes thoroughly, so the clock's bits can go into the state as they are.
    m_state ^= std::bit_cast<std::uint64_t>(timeOfDay);
    return TopBitsAsUnitReal(SplitMix64(m_state));
}

double ClockReseededSource::next() { return draw(m_clock ? m_clock() : timeOfDay()); }

void ClockReseededSource::fill(std::span<double> draws)
{
    if (m_clock) {
        for (double& r : draws)
            r = draw(m_clock());
        return;
    }
    for (double& r : draws)
        r = draw(timeOfDay());
}

double SeededSource::next() { return TopBitsAsUnitReal(m_engine()); }

}  // namespace scatterwright
