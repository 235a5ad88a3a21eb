#pragma once
// What standing copies on their ground needs from POV-Ray, and the turn of a
// copy towards the surface it stands on.

#include "engine/placement/PlacementOptions.h"
#include "engine/povray/ObjectMeasure.h"
#include "engine/povray/ObjectSurface.h"
#include "engine/run/ReplicationRun.h"
#include "engine/run/RunError.h"

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace scatterwright {

// Points of the ground, (x, z), to trace straight down from.
using GroundPoints = std::vector<std::pair<double, double>>;
using GroundHits = std::vector<std::optional<SurfaceHit>>;

// The copied object measured for standing: its bounding box with its lowest
// and highest y taken from its surface, so that HeightOnFloor rests its real
// lowest point (for a mirrored copy its highest) on the ground. For copies on
// an object, the first traces onto that object come in the same POV-Ray start.
class GroundProbe final {
public:
    GroundProbe(const ReplicationSettings& settings, const PlacementOptions& placement, const RunPaths& paths,
                const CancelToken* cancel);

    // askAlong adds questions of the caller's to the same start, and takeAlong
    // reads their answers, or refuses the run from its outcome.
    // askAfter adds questions about the object stood on, after the probe's own
    // about it, which name what is wrong with it first.
    std::variant<ObjectExtent, RunError>
    measure(const GroundPoints& first, GroundHits& hits, const std::function<void(Probe&)>& askAlong,
            const std::function<std::optional<RunError>(const ProbeResult&)>& takeAlong,
            const std::function<void(Probe&)>& askAfter = {}) const;
    // One further start of POV-Ray for more traces onto the object stood on,
    // and the answer of a question along with them if one is given.
    std::optional<RunError> trace(const GroundPoints& points, GroundHits& hits,
                                  std::optional<ProbeQuestion> along = std::nullopt, ProbeRows* alongRows = nullptr) const;
    // One further start of POV-Ray for a question of the caller's, such as traces under copies' footprints.
    std::optional<RunError> ask(ProbeQuestion question, ProbeRows& rows) const;

private:
    RunError refusal(const ProbeFailure& failure, std::optional<std::size_t> extentQuestion) const;

    ProbeScene m_scene;
    std::string m_object;
    std::string m_target;  // empty: no object to stand on
    SurfaceNormals m_normals;
    ProbeTools m_tools;
};

// The turn, as a matrix's first nine numbers, that takes a copy's up axis a
// share `align` (0 to 1) of the way from +Y to the normal, about the axis
// square to both.
std::array<double, 9> TurnTowards(const Position& normal, double align);

// A run whose POV-Ray was ended by its cancel token, before anything was written.
RunError CancelledBeforeWriting(RunField field);

// The refusal for a run whose traces, all of them, missed the object to stand on.
RunError MissedRefusal(std::size_t traces, const ReplicationSettings& settings, const PlacementOptions& placement);
// The limits the ground a copy stands on must keep, as the refusals word
// them: " no steeper than 30 degrees, kept 2 apart"; empty for none.
std::string GroundLimits(const PlacementOptions& placement);

// The refusal for a run whose copies did not all find ground.
RunError NoGroundRefusal(std::size_t found, std::size_t copies, const PlacementOptions& placement);

}  // namespace scatterwright
