#pragma once
// A run's settings, earlier copies and camera taken from the scene's frame
// into the placement's, where up is y (see UpAxis). With y up they are left
// as they are.

#include "engine/placement/StandingCopies.h"
#include "engine/run/ReplicationSettings.h"
#include "engine/run/RunError.h"
#include "engine/run/SceneCamera.h"

#include <optional>
#include <vector>

namespace scatterwright {

// The settings with up set and the area box turned into the placement's
// frame: its x as it is, its y from the scene's z, its z from the scene's y
// turned round. A box whose lower y limit turned round falls outside
// -32768 to 32767 is refused, naming the limit.
std::optional<RunError> SettingsInPlacementFrame(const ReplicationSettings& scene, UpAxis up,
                                                 ReplicationSettings& placement);

// The camera's rays in the placement's frame.
CameraRays RaysInPlacementFrame(const CameraRays& scene, UpAxis up);

// The copies' positions in the placement's frame.
void CopiesInPlacementFrame(std::vector<StandingCopy>& copies, UpAxis up);

}  // namespace scatterwright
