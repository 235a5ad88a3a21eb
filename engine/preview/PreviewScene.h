#pragma once
// The scene a replication run would write now, written instead into a folder
// of the preview's own, so that POV-Ray can render it while the user's files
// stay as they are.

#include "engine/run/ReplicationRun.h"
#include "engine/run/ReplicationSettings.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace scatterwright {

class TemporaryFolder;

struct PreviewScene {
    // The scene's name inside the preview's folder.
    std::string sceneFileName;
    // Where POV-Ray looks for the files the scene includes: the folder of the
    // user's scene file, then POV-Ray's standard include folder when there is one.
    std::vector<std::string> libraryPaths;
};

// The very run that Replicate would make, with its random source and
// placement, so that the preview cannot differ from what Replicate writes.
using SceneRun = std::function<std::optional<RunError>(const ReplicationSettings&, const RunPaths&)>;

// Writes into the folder what run would leave in the scene file: in Create
// mode the basic scene text, the include line, the blocks and the footer; in
// Append mode a copy of the scene file with the blocks and the footer after
// it. run is handed settings and paths that point into the folder, so nothing
// outside it is created or changed. The error names the file that could not
// be read or written.
std::optional<RunError> WritePreviewScene(const ReplicationSettings& settings, const RunPaths& paths,
                                          const SceneRun& run, const TemporaryFolder& folder, PreviewScene& scene);

// The name the preview's copy of a scene file gets: the scene file's own name,
// so that POV-Ray's messages name it, unless the name holds characters that
// POV-Ray's command line could read as something else.
std::string PreviewSceneFileName(const std::string& selectedFile);

// The seed a preview draws from when the placement sets none: drawn from the
// clock, so that each preview shows a new scatter, and handed on to the run
// that writes the scatter previewed.
std::uint32_t SeedFromClock();

}  // namespace scatterwright
