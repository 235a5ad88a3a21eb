#pragma once
// Renders a preview scene with POV-Ray in a child process of its own, reporting
// POV-Ray's progress as it goes and wording every way it can fail.

#include "engine/povray/PovrayCommand.h"

#include <chrono>
#include <functional>
#include <string>

namespace scatterwright {

class CancelToken;

struct PreviewRenderResult {
    enum class Ending { Picture, Cancelled, Failed };
    Ending ending = Ending::Failed;
    // Why there is no picture, in lines separated by line feeds: POV-Ray
    // missing, its parse error with the line it names, a crash, a time-out.
    std::string message;
};

// Long enough for a large scene at a large size; the user can cancel sooner at any moment.
inline constexpr std::chrono::seconds kPreviewTimeLimit{300};

// Runs POV-Ray in folder, which holds the scene and receives the picture, and
// waits for it on the calling thread. progress hears the share of the picture
// done, from that thread, each time it grows; cancel ends the render and every
// process it started at once.
PreviewRenderResult RenderPreview(const PovrayRender& render, const std::string& folder, const CancelToken& cancel,
                                  const std::function<void(double share)>& progress,
                                  std::chrono::milliseconds timeLimit = kPreviewTimeLimit);

}  // namespace scatterwright
