#pragma once
// Where the program's random reals come from. Every draw of a run, and of the
// minimised window's drawing, goes through a source that its owner hands in,
// so that two users of randomness never disturb each other's sequence.

#include <cstdint>
#include <ctime>
#include <random>
#include <span>

namespace scatterwright {

class RandomSource {
public:
    RandomSource() = default;
    RandomSource(const RandomSource&) = delete;
    RandomSource& operator=(const RandomSource&) = delete;
    virtual ~RandomSource() = default;

    // A real in [0, 1).
    virtual double next() = 0;
    // As many reals as draws holds, in the order next() gives them: a copy's
    // draws in one call.
    virtual void fill(std::span<double> draws)
    {
        for (double& r : draws)
            r = next();
    }
};

// Seconds since local midnight.
using TimeOfDayClock = double (*)();

// The program's everyday source: every draw first folds the time of day into
// the running state instead of replacing it, so two draws within one clock
// tick still differ.
class ClockReseededSource final : public RandomSource {
public:
    // Reads the system's coarse real-time clock.
    ClockReseededSource() = default;
    // Reads the given clock instead.
    explicit ClockReseededSource(TimeOfDayClock clock) : m_clock(clock) {}

    double next() override;
    void fill(std::span<double> draws) override;

private:
    double draw(double timeOfDay);
    double timeOfDay();
    void startSecond(std::time_t second);

    using ClockRead = int (*)(clockid_t, timespec*);
    static ClockRead CoarseClockRead();

    TimeOfDayClock m_clock = nullptr;
    ClockRead m_read = CoarseClockRead();
    std::uint64_t m_state = 0x2545F4914F6CDD1DULL;
    // The seconds from local midnight to the start of the clock's current second.
    std::time_t m_second = -1;
    double m_secondStart = 0;
};

// A source that repeats: seeded once, never re-seeded, and the same sequence
// for the same seed with every standard library, since std::mt19937_64's
// output is fixed by the language and the mapping to [0, 1) is the program's own.
// One step of SplitMix64: advances state by the golden ratio's 64 bits and
// gives that state thoroughly mixed.
std::uint64_t SplitMix64(std::uint64_t& state);

class SeededSource final : public RandomSource {
public:
    explicit SeededSource(std::uint32_t seed) : m_engine(seed) {}

    // The top 53 bits of the engine's next output, times 2^-53.
    double next() override;

private:
    std::mt19937_64 m_engine;
};

}  // namespace scatterwright
