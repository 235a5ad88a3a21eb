#pragma once
// Positions drawn ahead from the run's sequence, as redraws would draw them,
// with the surface below each, traced in batches: a copy that misses takes the
// next, so the copies come out as if each redraw were traced on its own, in a
// few starts of POV-Ray instead of one per redraw.

#include "engine/placement/SurfaceStand.h"
#include "engine/run/ObjectBlock.h"

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace scatterwright {

class GroundStream final {
public:
    // A position drawn, and whether the density map keeps it.
    struct Drawn {
        CopyValues values;  // x, y and z set only
        bool kept = true;
    };
    GroundStream(const GroundProbe& probe, std::function<Drawn()> draw) : m_probe(probe), m_draw(std::move(draw)) {}

    // Draws the first batch, traced with the probe's first start.
    GroundPoints drawFirst(std::size_t count);
    void takeFirstHits(GroundHits hits) { m_hits = std::move(hits); }

    struct Candidate {
        Drawn drawn;
        std::optional<SurfaceHit> hit;
    };
    // The next redraw with its hit; a further start of POV-Ray when the batch is used up.
    std::variant<Candidate, RunError> next();

private:
    void drawBatch(std::size_t count);
    static GroundPoints pointsOf(const std::vector<Drawn>& drawn);

    const GroundProbe& m_probe;
    std::function<Drawn()> m_draw;
    std::vector<Drawn> m_drawn;
    GroundHits m_hits;
    std::size_t m_next = 0;
};

}  // namespace scatterwright
