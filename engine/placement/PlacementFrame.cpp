#include "engine/placement/PlacementFrame.h"

#include "engine/run/DecimalText.h"

namespace scatterwright {

std::optional<RunError> SettingsInPlacementFrame(const ReplicationSettings& scene, UpAxis up,
                                                 ReplicationSettings& placement)
{
    placement = scene;
    placement.Up = up;
    if (!up.z)
        return std::nullopt;
    // The scene's y from AreaY1 to AreaY2 is the placement's z from -AreaY2 to -AreaY1.
    const std::optional<std::int16_t> upperZ = RoundToInt16(-scene.AreaY1);
    if (!upperZ) {
        RunError refusal;
        refusal.field = RunField::AreaY1;
        refusal.problem = RunProblem::BreaksRule;
        refusal.text = ShortestDecimal(scene.AreaY1);
        refusal.why = "must be above -32768 in a scene whose up axis is z, where it is the box's far side turned round";
        return refusal;
    }
    const auto negated = [](double v) { return v == 0 ? 0 : -v; };
    placement.AreaY1 = scene.AreaZ1;
    placement.AreaY2 = scene.AreaZ2;
    placement.AreaY2Exact = scene.AreaZ2Exact;
    placement.AreaZ1 = negated(scene.AreaY2Exact);
    placement.AreaZ2 = *upperZ;
    placement.AreaZ2Exact = negated(scene.AreaY1);
    return std::nullopt;
}

CameraRays RaysInPlacementFrame(const CameraRays& scene, UpAxis up)
{
    return {up.toPlacement(scene.location), up.toPlacement(scene.direction), up.toPlacement(scene.right),
            up.toPlacement(scene.up)};
}

void CopiesInPlacementFrame(std::vector<StandingCopy>& copies, UpAxis up)
{
    for (StandingCopy& copy : copies)
        copy.position = up.toPlacement(copy.position);
}

}  // namespace scatterwright
