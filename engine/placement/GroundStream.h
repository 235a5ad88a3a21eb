#pragma once
// Positions drawn ahead from the run's sequence, as redraws would draw them,
// with the surface below each, traced in batches: a copy that misses takes the
// next, so the copies come out as if each redraw were traced on its own, in a
// few starts of POV-Ray instead of one per redraw.

#include "engine/placement/SurfaceStand.h"
#include "engine/povray/FootprintTraces.h"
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
    // around asks for the traces about the positions of a batch, a grid for
    // each of its levels, for the footprint of whichever copy takes one.
    GroundStream(const GroundProbe& probe, std::function<Drawn()> draw,
                 std::function<ProbeQuestion(const GroundPoints&)> around, std::size_t levels)
        : m_probe(probe),
          m_draw(std::move(draw)),
          m_around(std::move(around)),
          m_levels(levels)
    {}

    void setLevels(std::size_t levels) { m_levels = levels; }

    // Draws the first batch, traced with the probe's first start.
    GroundPoints drawFirst(std::size_t count);
    void takeFirstHits(GroundHits hits, std::vector<std::vector<FootprintTraces>> around)
    {
        m_hits = std::move(hits);
        m_arounds = std::move(around);
    }

    struct Candidate {
        Drawn drawn;
        std::optional<SurfaceHit> hit;
        std::vector<FootprintTraces> around;  // a grid for each level
    };
    // The next redraw with its hit; a further start of POV-Ray when the batch is used up.
    std::variant<Candidate, RunError> next();

private:
    void drawBatch(std::size_t count);
    static GroundPoints pointsOf(const std::vector<Drawn>& drawn);

    const GroundProbe& m_probe;
    std::function<Drawn()> m_draw;
    std::function<ProbeQuestion(const GroundPoints&)> m_around;
    std::size_t m_levels;
    std::vector<Drawn> m_drawn;
    GroundHits m_hits;
    std::vector<std::vector<FootprintTraces>> m_arounds;
    std::size_t m_next = 0;
};

}  // namespace scatterwright
