/*
 * Runs one POV-Ray render in a child process and turns its outcome into a picture, a cancellation
 * or a worded failure. The command is made and checked for a refusal first; while the child runs,
 * its error output feeds a progress reader that calls the listener. Ended then judges the result,
 * from how the process ended, through parse error and exit status, to whether the picture exists.
 */
#include "engine/povray/PreviewRender.h"

#include "engine/povray/PovrayOutput.h"
#include "engine/system/ChildProcess.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace scatterwright {

namespace {

using Ending = PreviewRenderResult::Ending;

PreviewRenderResult Failure(std::string message) { return {Ending::Failed, std::move(message)}; }

// The last line POV-Ray wrote that holds more than blanks and rules.
std::string LastWords(const std::string& errorOutput)
{
    // Walks backwards line by line, with end just past the line looked at. For "bad\n\n" it passes
    // over two empty lines and returns "bad". The loop's test end > 0 keeps end - 1 from wrapping
    // around.
    std::size_t end = errorOutput.size();
    while (end > 0) {
        const std::size_t start = errorOutput.find_last_of("\r\n", end - 1);
        const std::size_t from = start == std::string::npos ? 0 : start + 1;
        const std::string line = errorOutput.substr(from, end - from);
        if (line.find_first_not_of(" -=") != std::string::npos)
            return line;
        if (start == std::string::npos)
            break;
        end = start;
    }
    return {};
}

PreviewRenderResult NotStarted(const ChildOutcome& outcome, const PovrayRender& render)
{
    if (outcome.failedStep == ChildStartStep::Execute && outcome.systemError == ENOENT)
        return Failure("POV-Ray is not installed: the program \"" + render.povray
                       + "\" was not found.\nInstall the Debian package povray.");
    return Failure("POV-Ray could not be started: " + std::string(std::strerror(outcome.systemError)) + ".");
}

PreviewRenderResult Ended(const ChildOutcome& outcome, const PovrayRender& render, const std::string& folder,
                          std::chrono::milliseconds timeLimit)
{
    switch (outcome.ending) {
    case ChildEnding::NotStarted: return NotStarted(outcome, render);
    case ChildEnding::Cancelled: return {Ending::Cancelled, {}};
    case ChildEnding::TimedOut:
        // The cast drops fractions of a second: a limit of 1500 ms is told as 1 s.
        return Failure("POV-Ray was still rendering after "
                       + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeLimit).count())
                       + " s and was stopped.");
    case ChildEnding::Signalled: return Failure("POV-Ray crashed: " + std::string(strsignal(outcome.signal)) + ".");
    case ChildEnding::TooMuchOutput: return Failure("POV-Ray wrote more output than expected and was stopped.");
    case ChildEnding::WatchFailed:
        return Failure(
            "The system could not follow POV-Ray's render: " + std::string(std::strerror(outcome.systemError)) + ".");
    case ChildEnding::Exited: break;
    }
    // Looked for before the exit status, since it names a file and a line where the status can
    // offer only the last words written.
    if (const auto parseError = PovrayParseError(outcome.errorOutput))
        return Failure("POV-Ray could not read the scene:\n" + *parseError);
    if (outcome.exitStatus != 0)
        return Failure("POV-Ray failed with exit status " + std::to_string(outcome.exitStatus) + ":\n"
                       + LastWords(outcome.errorOutput));
    std::error_code error;
    // With the error code passed in, a failing lookup does not throw but counts as no picture.
    if (!std::filesystem::exists(std::filesystem::path(folder) / render.pictureFileName, error))
        return Failure("POV-Ray ended without writing a picture.");
    return {Ending::Picture, {}};
}

}  // namespace

PreviewRenderResult RenderPreview(const PovrayRender& render, const std::string& folder, const CancelToken& cancel,
                                  const std::function<void(double share)>& progress,
                                  std::chrono::milliseconds timeLimit)
{
    const PovrayCommandLine povray = PovrayRenderCommand(render);
    // A refused path was left out of the arguments, so running them would start POV-Ray without
    // it.
    if (povray.refusal())
        return Failure(*povray.refusal());
    RenderProgress reader;
    ChildCommand command;
    command.argv = povray.arguments();
    command.folder = folder;
    command.limits.wallClock = timeLimit;
    command.cancel = &cancel;
    // POV-Ray writes its progress, like all its messages, to standard error.
    command.onErrorOutput = [&](std::string_view piece) {
        // take comes first so that the reader keeps up even without a listener; the test of
        // progress keeps an empty function from being called, which would throw.
        if (reader.take(piece) && progress)
            progress(reader.share());
    };
    return Ended(RunChildProcess(command), render, folder, timeLimit);
}

}  // namespace scatterwright
