/*
 * Appends one run to the user's scene file: optional opening text, a dated comment, an object
 * block per copy and a footer. In create mode the basic scene text is read into memory first, so a
 * failure there ends the run before the scene file is opened. From then on the text goes through
 * one SceneFile, which remembers its first write error; the loop stops on it and close() reports
 * it. A cancelled run and a failed write both end in rollBack(), whose result decides how the
 * error message ends.
 */
#include "engine/ReplicationRun.h"

#include "engine/ObjectBlock.h"
#include "engine/PlainFile.h"
#include "engine/SceneFile.h"
#include "engine/modCommon.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace scatterwright {

namespace {

constexpr std::string_view kBlankLine = " ";

RunError FileError(RunField file, const std::string& path, const std::string& what, const std::string& reason)
{
    return FileRunError(file, path, what + " \"" + path + "\": " + reason + ".");
}

// Basic.dat is opened for reading and writing, which leaves an empty one behind
// when it is missing; one the user may only read is read all the same, since
// nothing is ever written to it.
std::optional<RunError> ReadBasicScene(const std::string& path, std::string& text)
{
    PlainFile file = PlainFile::Open(path, O_RDWR | O_CREAT);
    // These codes mean that writing or creating was refused, so a second attempt for reading alone
    // can still succeed. If the file is missing and cannot be created, the second open fails too,
    // and its reason is the one reported.
    if (!file.isOpen() && (file.openError() == EACCES || file.openError() == EROFS || file.openError() == EPERM))
        file = PlainFile::Open(path, O_RDONLY);
    if (!file.isOpen())
        return FileError(RunField::BasicScene, path, "Cannot open the basic scene text", file.reason());

    text.clear();
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(file.descriptor(), chunk, sizeof chunk);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FileError(RunField::BasicScene, path, "Cannot read the basic scene text", std::strerror(errno));
        }
        text.append(chunk, static_cast<std::size_t>(n));
    }
    return std::nullopt;
}

std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

void WriteHeader(SceneFile& file, const ReplicationSettings& settings, const std::string& basicScene)
{
    if (settings.CreateMode) {
        file.writeLine(basicScene);
        if (!settings.IncludeFileName.empty()) {
            file.writeLine("#include \"" + settings.IncludeFileName + "\"");
            file.writeLine(kBlankLine);
        }
    }
    file.writeLine(CreationComment(LocalNow()));
    file.writeLine(kBlankLine);
}

void WriteFooter(SceneFile& file)
{
    file.writeLine(kBlankLine);
    file.writeLine("//  End of Replication");
    file.writeLine(kBlankLine);
}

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
    std::strftime(time, sizeof time, "%I:%M", &localTime);
    // In a locale without AM and PM names %p is empty and strftime returns 0, so the designator is
    // then set by hand. With %I, 15:07 becomes "03:07 PM" and 00:05 becomes "12:05 AM"; without it
    // the two halves of the day would read alike.
    if (std::strftime(designator, sizeof designator, "%p", &localTime) == 0)
        std::strcpy(designator, localTime.tm_hour < 12 ? "AM" : "PM");
    return std::string("// The following was created by Scatterwright on ") + date + " @ " + time + " " + designator;
}

std::optional<RunError> RunReplication(const ReplicationSettings& settings, const ColorTable& colors,
                                       RandomSource& source, RunObserver& observer, const RunPaths& paths)
{
    return RunReplication(
        settings, [&](std::int16_t) { return DrawCopy(source, settings, colors); }, observer, paths);
}

std::optional<RunError> RunReplication(const ReplicationSettings& settings, const CopyDrawer& drawCopy,
                                       RunObserver& observer, const RunPaths& paths)
{
    std::string basicScene;
    if (settings.CreateMode) {
        if (auto error = ReadBasicScene(paths.basicScene, basicScene))
            return error;
    }

    SceneFile file;
    if (!file.open(settings.SelectedFile))
        return FileError(RunField::SceneFile, settings.SelectedFile, "Cannot open the scene file", file.error());

    WriteHeader(file, settings, basicScene);
    observer.headerWritten();
    // The counter is an int because an int16_t could never exceed 32767, and a run of that many
    // copies would not end. Cancelling is looked at only before a copy, so a request made during
    // the last one lets the run complete.
    for (int copy = 1; copy <= settings.Replications && !file.failed(); ++copy) {
        if (observer.cancelled())
            return Cancelled(settings.SelectedFile, file.rollBack());
        const auto i = static_cast<std::int16_t>(copy);
        observer.copyStarted(i);
        WriteObjectBlock(file, settings, i, drawCopy(i));
    }
    WriteFooter(file);

    // close() writes what is still buffered, so an error may show up only here, such as a full
    // disk after a short run whose text never reached the chunk size.
    if (!file.close()) {
        const std::string reason = file.error();
        return FileError(RunField::SceneFile, settings.SelectedFile, "Cannot write the scene file",
                         reason + "; " + PutBackNote(file.rollBack()));
    }
    return std::nullopt;
}

}  // namespace scatterwright
