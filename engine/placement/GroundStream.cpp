#include "engine/placement/GroundStream.h"

#include <algorithm>

namespace scatterwright {

GroundPoints GroundStream::drawFirst(std::size_t count)
{
    drawBatch(count);
    return pointsOf(m_drawn);
}

std::variant<GroundStream::Candidate, RunError> GroundStream::next()
{
    if (m_next == m_drawn.size()) {
        // Doubling the batch keeps the starts few however many redraws a run needs.
        const std::size_t count = std::max<std::size_t>(64, 2 * m_drawn.size());
        m_drawn.clear();
        m_next = 0;
        drawBatch(count);
        const GroundPoints points = pointsOf(m_drawn);
        ProbeRows around;
        if (auto failure = m_probe.trace(points, m_hits, m_around(points), &around))
            return *failure;
        m_arounds = GroundAroundAnswer(around, points, m_levels);
    }
    const std::size_t i = m_next++;
    return Candidate{m_drawn[i], i < m_hits.size() ? m_hits[i] : std::nullopt,
                     i < m_arounds.size() ? m_arounds[i] : std::vector<FootprintTraces>{}};
}

void GroundStream::drawBatch(std::size_t count)
{
    m_drawn.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        m_drawn.push_back(m_draw());
}

GroundPoints GroundStream::pointsOf(const std::vector<Drawn>& drawn)
{
    GroundPoints points;
    points.reserve(drawn.size());
    for (const Drawn& each : drawn)
        points.emplace_back(each.values.x, each.values.z);
    return points;
}

}  // namespace scatterwright
