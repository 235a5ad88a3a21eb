#pragma once
// How the program asks POV-Ray for a picture of a scene.

#include <optional>
#include <string>
#include <vector>

namespace scatterwright {

struct PovrayRender {
    std::string povray = "povray";
    // Both are read and written relative to POV-Ray's working folder.
    std::string sceneFileName;
    std::string pictureFileName;
    int width = 480;
    int height = 360;
    // Searched for include files after POV-Ray's working folder, in this order.
    std::vector<std::string> libraryPaths;
};

// POV-Ray's arguments for a PNG picture with no display window, at the default
// quality without anti-aliasing, reporting its progress and not its statistics.
std::vector<std::string> PovrayArguments(const PovrayRender& render);

// The folder holding POV-Ray's standard include files (colors.inc and the
// others) where Debian and a build from source put them; nothing when none
// of them is there.
std::optional<std::string> PovrayIncludeFolder();

}  // namespace scatterwright
