#include "engine/preview/PreviewScene.h"

#include "engine/povray/IncludeSearch.h"
#include "engine/run/RandomSource.h"
#include "engine/system/ChunkedCopy.h"
#include "engine/system/FileDescriptor.h"
#include "engine/system/PlainFile.h"
#include "engine/system/TemporaryFolder.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

namespace scatterwright {

namespace {

namespace fs = std::filesystem;

RunError CopyError(RunField file, const std::string& path, const std::string& reason)
{
    return FileRunError(file, path, "Cannot copy \"" + path + "\" for the preview: " + reason + ".");
}

// Copies source into the preview's folder byte for byte; a missing source is no error,
// since the run itself starts from nothing then. Only a plain file is read: a
// named pipe would block the preview, a device never end.
std::optional<RunError> CopyIfPresent(RunField file, const std::string& source, const std::string& target)
{
    const PlainFile in = PlainFile::Open(source, O_RDONLY);
    if (!in.isOpen()) {
        if (in.openError() == ENOENT)
            return std::nullopt;
        return CopyError(file, source, in.reason());
    }
    const OwnedFd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!out.IsOpen())
        return CopyError(file, source, std::strerror(errno));
    int writeError = 0;
    if (const int readError = CopyInChunks(in.descriptor(), [&](std::string_view piece) {
            writeError = WriteAll(out.Get(), piece);
            return writeError == 0;
        }))
        return CopyError(file, source, std::strerror(readError));
    if (writeError != 0)
        return CopyError(file, source, std::string("the copy could not be written: ") + std::strerror(writeError));
    return std::nullopt;
}

// Why the run could not open the scene file for appending, found without
// opening it, so that the preview refuses what Replicate would refuse.
std::optional<RunError> SceneFileProblem(const std::string& path, const std::string& folder)
{
    std::error_code error;
    const bool exists = fs::exists(path, error);
    if (::access(exists ? path.c_str() : folder.c_str(), W_OK) == 0)
        return std::nullopt;
    return FileRunError(RunField::SceneFile, path,
                        "Cannot open the scene file \"" + path + "\": " + std::strerror(errno) + ".");
}

// The run was told the preview's copies; its messages name the user's files.
RunError NamingTheUsersFiles(RunError failure, const std::string& copy, const std::string& original)
{
    for (std::string* text : {&failure.text, &failure.message}) {
        for (auto at = text->find(copy); at != std::string::npos; at = text->find(copy, at + original.size()))
            text->replace(at, copy.size(), original);
    }
    return failure;
}

}  // namespace

std::uint32_t SeedFromClock()
{
    // SplitMix64's finaliser spreads the clock's few changing low bits over the whole seed.
    auto clock = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return static_cast<std::uint32_t>(SplitMix64(clock));
}

std::string PreviewSceneFileName(const std::string& selectedFile)
{
    const std::string name = fs::path(selectedFile).filename().string();
    const bool plain = !name.empty() && name.front() != '.' && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_'
               || c == '-';
    });
    return plain ? name : "preview.pov";
}

std::optional<RunError> WritePreviewScene(const ReplicationSettings& settings, const RunPaths& paths,
                                          const SceneRun& run, const TemporaryFolder& folder, PreviewScene& scene)
{
    const std::string sceneFolder = SceneFolderOf(settings.SelectedFile);
    if (auto problem = SceneFileProblem(settings.SelectedFile, sceneFolder))
        return problem;
    if (auto missing = RefuseMissingBasicScene(settings, paths.basicScene))
        return missing;
    scene.sceneFileName = PreviewSceneFileName(settings.SelectedFile);
    ReplicationSettings previewSettings = settings;
    previewSettings.SelectedFile = folder.file(scene.sceneFileName);
    RunPaths previewPaths = paths;
    previewPaths.basicScene = folder.file("Basic.dat");
    previewPaths.includeFolder = sceneFolder;
    // The run is handed copies only, so that nothing it does can reach the user's files.
    const auto copied = settings.CreateMode
                            ? CopyIfPresent(RunField::BasicScene, paths.basicScene, previewPaths.basicScene)
                            : CopyIfPresent(RunField::SceneFile, settings.SelectedFile, previewSettings.SelectedFile);
    if (copied)
        return copied;
    if (auto failure = run(previewSettings, previewPaths)) {
        return NamingTheUsersFiles(NamingTheUsersFiles(std::move(*failure), previewSettings.SelectedFile,
                                                       settings.SelectedFile),
                                   previewPaths.basicScene, paths.basicScene);
    }

    std::string error;
    const auto search = IncludeSearch::Prepare(folder, sceneFolder, error);
    if (!search)
        return FileRunError(RunField::SceneFile, settings.SelectedFile, error);
    scene.libraryPaths = search->libraryPaths();
    return std::nullopt;
}

}  // namespace scatterwright
