#pragma once
// The text of one copy: a POV-Ray object statement with its random values.

#include "engine/ReplicationSettings.h"

#include <cstdint>
#include <string>

namespace scatterwright {

class SceneFile;

// Draws copy i's values and appends its lines, each ending in CR LF, to the scene file.
void WriteObjectBlock(SceneFile& file, const ReplicationSettings& settings, std::int16_t i);

}  // namespace scatterwright
