#pragma once
// The preview's view from above: the scene the preview wrote, seen straight
// down through an orthographic camera over the area box and lit from above,
// with the box's outline, the boxes of the objects copies keep out of and the
// density map laid over the floor, so that the user sees where copies lie.

#include "engine/preview/PreviewScene.h"
#include "engine/run/ReplicationSettings.h"

#include <optional>
#include <string>
#include <vector>

namespace scatterwright {

class TemporaryFolder;

// What the view from above marks beside the copies.
struct AboveMarks {
    // Objects declared before the copies, shown as their boxes grown by the margin.
    std::vector<std::string> avoid;
    double avoidMargin = 0;
    // A PNG laid over the area's floor, its dark places dark; empty for none.
    std::string densityMap;
    // The scene's up axis, which "above" is along.
    UpAxis up{};
    bool operator==(const AboveMarks&) const = default;
};

// The name of the scene from above in the preview's folder.
inline constexpr const char* kAboveSceneName = "above.pov";

// Writes beside the preview scene a scene that includes it and sees it from
// above, for a picture of `aspect` width to height, and makes it the scene to
// render. The error names the density map when it cannot be copied.
std::optional<RunError> WriteViewFromAbove(const ReplicationSettings& settings, const AboveMarks& marks,
                                           double aspect, const TemporaryFolder& folder, PreviewScene& scene);

}  // namespace scatterwright
