#include "engine/run/ReplicationRun.h"

#include "engine/run/ObjectBlock.h"
#include "engine/system/ChunkedCopy.h"
#include "engine/system/PlainFile.h"
#include "engine/run/SceneFile.h"
#include "engine/run/modCommon.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace scatterwright {

namespace {

// Holds one space, so it is not an empty line; the only empty line of a run is the one WriteHeader
// puts after the basic scene text.
constexpr std::string_view kBlankLine = " ";

// The reason comes without a full stop, since the sentence is closed here; callers join several
// reasons with semicolons.
RunError FileError(RunField file, const std::string& path, const std::string& what, const std::string& reason)
{
    return FileRunError(file, path, what + " \"" + path + "\": " + reason + ".");
}

// Named as the user would find it, from the folder the program runs in.
std::string AbsolutePath(const std::string& path)
{
    // With an error code std::filesystem::absolute reports a missing current folder instead of
    // throwing, and the path is then shown as it was given.
    std::error_code noFolder;
    const std::filesystem::path absolute = std::filesystem::absolute(path, noFolder);
    return noFolder ? path : absolute.string();
}

RunError BasicSceneNotFound(const std::string& path)
{
    return FileRunError(RunField::BasicScene, path,
                        "The basic scene file \"" + AbsolutePath(path) + "\" was not found.");
}

// A scene without its basic text has no camera and no lights, and none is
// made up: a missing Basic.dat is refused, never created.
std::optional<RunError> OpenBasicScene(const std::string& path, std::optional<PlainFile>& opened)
{
    PlainFile file = PlainFile::Open(path, O_RDONLY);
    // Only ENOENT gets the "was not found" wording; another failure, such as a denied permission,
    // is reported with its own reason.
    if (!file.isOpen() && file.openError() == ENOENT)
        return BasicSceneNotFound(path);
    if (!file.isOpen())
        return FileError(RunField::BasicScene, path, "Cannot open the basic scene text", file.reason());
    // The open file is handed over, not its name, so what is copied later is the file that was
    // checked here.
    opened.emplace(std::move(file));
    return std::nullopt;
}

// Copies Basic.dat into the scene in chunks, so that the memory a run takes
// does not grow with its size. No more than the length it had when opened is
// copied: a scene file that is Basic.dat itself must not copy its own growth.
// Returns the errno of a read that failed, or 0.
int CopyBasicScene(const PlainFile& basicScene, SceneFile& file)
{
    return CopyInChunks(
        basicScene.descriptor(),
        [&file](std::string_view piece) {
            // Answering false ends the copying early when the scene file has failed; that failure
            // is left for close() to report, as the result here stands for reads alone.
            file.write(piece);
            return !file.failed();
        },
        basicScene.status().st_size);
}

std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// What follows the basic scene text, which is copied before it in Create mode.
// The placement comment, when there is one, records the options that made the blocks.
void WriteHeader(SceneFile& file, const ReplicationSettings& settings, const WrittenPlacement& placement)
{
    if (settings.CreateMode) {
        file.writeLine("");
        if (!settings.IncludeFileName.empty()) {
            file.writeLine("#include \"" + settings.IncludeFileName + "\"");
            file.writeLine(kBlankLine);
        }
    }
    file.writeLine(CreationComment(LocalNow()));
    if (!placement.comment.empty())
        file.writeLine(placement.comment);
    file.writeLine(kBlankLine);
    if (placement.camera.empty())
        return;
    for (const std::string& line : placement.camera)
        file.writeLine(line);
    file.writeLine(kBlankLine);
}

void WriteFooter(SceneFile& file)
{
    file.writeLine(kBlankLine);
    file.writeLine("//  End of Replication");
    file.writeLine(kBlankLine);
}

// Worded to follow a semicolon inside FileError's sentence, hence the small letter and the missing
// full stop.
std::string PutBackNote(bool restored)
{
    return restored ? "the file was left as it was before the run" : "the file could not be put back as it was";
}

RunError Cancelled(const std::string& path, bool restored)
{
    RunError error =
        FileRunError(RunField::SceneFile, path,
                     "The run was cancelled; \"" + path + "\" "
                         + (restored ? "was left as it was before the run." : "could not be put back as it was."));
    // Replaces the problem FileRunError set, so a caller can tell a cancelled run from a failed
    // one without reading the message.
    error.problem = RunProblem::Cancelled;
    return error;
}

}  // namespace

std::string CreationComment(const std::tm& localTime)
{
    char date[16];
    char time[16];
    char designator[16];
    std::strftime(date, sizeof date, "%m-%d-%Y", &localTime);
    // Twelve-hour time: 00:05 gives 12:05 and 13:05 gives 01:05, so the designator after it is
    // needed to tell morning from afternoon.
    std::strftime(time, sizeof time, "%I:%M", &localTime);
    // Some locales have no AM or PM text; strftime then returns 0 and the hour decides: 11 gives
    // AM, 12 gives PM.
    if (std::strftime(designator, sizeof designator, "%p", &localTime) == 0)
        std::strcpy(designator, localTime.tm_hour < 12 ? "AM" : "PM");
    return std::string("// The following was created by Scatterwright on ") + date + " @ " + time + " " + designator;
}

std::optional<RunError> RefuseMissingBasicScene(const ReplicationSettings& settings, const std::string& basicScene)
{
    struct stat status {};
    // Failures other than ENOENT pass here and come out when the run opens the file, with their
    // reason. The run looks again in any case, since the file can vanish in between.
    if (settings.CreateMode && ::stat(basicScene.c_str(), &status) != 0 && errno == ENOENT)
        return BasicSceneNotFound(basicScene);
    return std::nullopt;
}

std::optional<RunError> RefuseMissingInput(const ReplicationSettings& settings, const ColorTable& colors,
                                           const RunPaths& paths)
{
    if (auto missing = RefuseMissingBasicScene(settings, paths.basicScene))
        return missing;
    if (settings.RandomObjectColors && colors.empty())
        return FileRunError(RunField::Catalogue, paths.catalogue,
                            "The colour catalogue \"" + AbsolutePath(paths.catalogue) + "\" holds no colours.");
    return std::nullopt;
}

std::optional<RunError> WriteScene(const ReplicationSettings& settings, const WrittenPlacement& placement,
                                   const CopyDrawer& drawCopy, RunObserver& observer, const RunPaths& paths)
{
    std::optional<PlainFile> basicScene;
    if (settings.CreateMode) {
        if (auto error = OpenBasicScene(paths.basicScene, basicScene))
            return error;
    }

    SceneFile file;
    if (!file.open(settings.SelectedFile, settings.CreateMode,
                   settings.CreateMode && paths.onlyNewScene && !paths.replaceScene,
                   settings.CreateMode && paths.replaceScene))
        return file.nameTaken()
                   ? FileError(RunField::SceneFile, settings.SelectedFile, "Cannot create the scene file",
                               file.error() + "; nothing of this run was written")
                   : FileError(RunField::SceneFile, settings.SelectedFile, "Cannot open the scene file", file.error());

    if (basicScene) {
        if (const int error = CopyBasicScene(*basicScene, file))
            return FileError(RunField::BasicScene, paths.basicScene, "Cannot read the basic scene text",
                             std::string(std::strerror(error)) + "; " + PutBackNote(file.rollBack()));
        basicScene.reset();
    }
    WriteHeader(file, settings, placement);
    observer.headerWritten();
    for (int copy = 1; copy <= settings.Replications && !file.failed(); ++copy) {
        if (observer.cancelled())
            return Cancelled(settings.SelectedFile, file.rollBack());
        const auto i = static_cast<std::int16_t>(copy);
        observer.copyStarted(i);
        const PlacedCopy placed = drawCopy(i);
        WriteObjectBlock(file, settings, i, placed.values, placed.pose);
    }
    WriteFooter(file);

    if (!file.close()) {
        const std::string reason = file.error();
        const bool taken = file.nameTaken();
        const bool restored = file.rollBack();
        if (taken)
            return FileError(RunField::SceneFile, settings.SelectedFile, "Cannot create the scene file",
                             reason + "; nothing of this run was written");
        return FileError(RunField::SceneFile, settings.SelectedFile, "Cannot write the scene file",
                         reason + "; " + PutBackNote(restored));
    }
    return std::nullopt;
}

}  // namespace scatterwright
