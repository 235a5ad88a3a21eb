#pragma once
// A random source that gives the reals a test lists, in order, so that every
// value of a copy and the order of the draws can be pinned.

#include "engine/run/RandomSource.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace scatterwright {

class ScriptedSource final : public RandomSource {
public:
    explicit ScriptedSource(std::vector<double> draws) : m_draws(std::move(draws)) {}

    // Past the end of the list every draw gives 0 and is counted as one too many.
    double next() override
    {
        if (m_next == m_draws.size()) {
            ++m_tooMany;
            return 0.0;
        }
        return m_draws[m_next++];
    }

    std::size_t left() const { return m_draws.size() - m_next; }
    std::size_t tooMany() const { return m_tooMany; }

private:
    std::vector<double> m_draws;
    std::size_t m_next = 0;
    std::size_t m_tooMany = 0;
};

}  // namespace scatterwright
