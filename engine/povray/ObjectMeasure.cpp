#include "engine/povray/ObjectMeasure.h"

#include "engine/system/ChildProcess.h"
#include "engine/system/FileDescriptor.h"
#include "engine/system/PlainFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace scatterwright {

namespace {

constexpr std::string_view kReportTag = "scatterwright-extent ";
constexpr std::string_view kLowest = "Scatterwright_Measured_Lowest";
constexpr std::string_view kHighest = "Scatterwright_Measured_Highest";
// Components in the order they are reported.
constexpr std::array<std::string_view, 6> kComponents = {"lowest.x",  "lowest.y",  "lowest.z",
                                                         "highest.x", "highest.y", "highest.z"};
// POV-Ray's bounding box of an unbounded object (a plane, say) reaches 1e10.
constexpr double kUnbounded = 1e9;

// POV-Ray wraps console lines near 80 columns and starts each continuation with a blank.
std::vector<std::string> ConsoleLines(std::string_view console)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < console.size()) {
        std::size_t end = console.find('\n', start);
        if (end == std::string_view::npos)
            end = console.size();
        std::string_view line = console.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!lines.empty() && !line.empty() && line.front() == ' ' && !lines.back().empty())
            lines.back() += line;
        else
            lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

std::optional<double> ReportedValue(const std::string& line, std::string_view component)
{
    if (!line.starts_with(kReportTag))
        return std::nullopt;
    std::string_view rest = std::string_view(line).substr(kReportTag.size());
    if (!rest.starts_with(component) || rest.size() <= component.size() || rest[component.size()] != ' ')
        return std::nullopt;
    rest.remove_prefix(component.size() + 1);
    double value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc() || end != rest.data() + rest.size())
        return std::nullopt;
    return value;
}

std::optional<ObjectExtent> ReportedExtent(const std::vector<std::string>& lines)
{
    std::array<std::optional<double>, 6> values;
    for (const std::string& line : lines)
        for (std::size_t i = 0; i < kComponents.size(); ++i)
            if (auto value = ReportedValue(line, kComponents[i]))
                values[i] = value;
    if (!std::all_of(values.begin(), values.end(), [](const auto& value) { return value.has_value(); }))
        return std::nullopt;
    return ObjectExtent{{*values[0], *values[1], *values[2]}, {*values[3], *values[4], *values[5]}};
}

bool Bounded(const ObjectExtent& extent)
{
    for (double v :
         {extent.lowest.x, extent.lowest.y, extent.lowest.z, extent.highest.x, extent.highest.y, extent.highest.z})
        if (!(std::fabs(v) < kUnbounded))
            return false;
    return true;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::optional<std::string> FirstParseError(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        if (line.find("Parse Error:") != std::string::npos)
            return line;
    return std::nullopt;
}

// Appends the file's text; a missing file adds nothing.
std::optional<MeasureFailure> AppendFileText(const std::string& path, const char* what, std::string& text)
{
    PlainFile file = PlainFile::Open(path, O_RDONLY);
    if (!file.isOpen()) {
        if (file.openError() == ENOENT)
            return std::nullopt;
        return MeasureFailure{MeasureFault::Failed, std::string("Cannot read ") + what + " " + Quoted(path)
                                                        + " to measure the object: " + file.reason() + "."};
    }
    if (const int error = ReadAll(file.descriptor(), text))
        return MeasureFailure{MeasureFault::Failed, std::string("Cannot read ") + what + " " + Quoted(path)
                                                        + " to measure the object: " + std::strerror(error) + "."};
    return std::nullopt;
}

// A folder of its own under /tmp, removed with everything in it when this ends.
// POV-Ray's shipped security settings let it read /tmp, but not every folder
// TMPDIR may name.
class MeasuringFolder final {
public:
    MeasuringFolder()
    {
        char pattern[] = "/tmp/scatterwright-measure-XXXXXX";
        if (::mkdtemp(pattern))
            m_path = pattern;
        else
            m_error = errno;
    }
    MeasuringFolder(const MeasuringFolder&) = delete;
    MeasuringFolder& operator=(const MeasuringFolder&) = delete;
    ~MeasuringFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& path() const { return m_path; }
    int error() const { return m_error; }

private:
    std::string m_path;
    int m_error = 0;
};

std::optional<MeasureFailure> WriteMeasuringScene(const std::string& path, const std::string& text)
{
    OwnedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    int error = fd.IsOpen() ? WriteAll(fd.Get(), text) : errno;
    if (!error && ::close(fd.Release()) != 0)
        error = errno;
    if (!error)
        return std::nullopt;
    return MeasureFailure{MeasureFault::Failed,
                          "Cannot write the measuring scene " + Quoted(path) + ": " + std::strerror(error) + "."};
}

std::string Seconds(std::chrono::milliseconds wallClock)
{
    const auto seconds = (wallClock.count() + 999) / 1000;
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

Measurement ReadOutcome(const ChildOutcome& outcome, const MeasureRequest& request, const MeasureTools& tools)
{
    const std::string& name = request.objectName;
    switch (outcome.ending) {
    case ChildEnding::NotStarted:
        if (outcome.failedStep == ChildStartStep::Execute && outcome.systemError == ENOENT)
            return MeasureFailure{MeasureFault::PovrayMissing,
                                  "POV-Ray is needed to measure the object, but the program " + Quoted(tools.povray)
                                      + " was not found. Install POV-Ray (the Debian package povray)."};
        return MeasureFailure{MeasureFault::PovrayMissing,
                              "POV-Ray (" + Quoted(tools.povray)
                                  + ") could not be started: " + std::strerror(outcome.systemError) + "."};
    case ChildEnding::TimedOut:
        return MeasureFailure{MeasureFault::TimedOut, "POV-Ray did not finish measuring " + Quoted(name) + " within "
                                                          + Seconds(tools.wallClock) + ", so it was stopped."};
    case ChildEnding::Cancelled:
        return MeasureFailure{MeasureFault::Failed, "Measuring " + Quoted(name) + " was cancelled."};
    case ChildEnding::Signalled:
    case ChildEnding::TooMuchOutput:
    case ChildEnding::WatchFailed:
        return MeasureFailure{MeasureFault::Failed, "POV-Ray broke off while measuring " + Quoted(name) + "."};
    case ChildEnding::Exited: break;
    }
    return ReadMeasuringOutput(outcome.errorOutput + outcome.output, name);
}

}  // namespace

std::optional<MeasureFailure> ReadSceneHead(const MeasureRequest& request, std::string& head)
{
    head.clear();
    if (!request.createMode)
        return AppendFileText(request.sceneFile, "the scene file", head);
    if (auto failure = AppendFileText(request.basicScene, "the basic scene text", head))
        return failure;
    head += "\r\n";
    if (!request.includeFileName.empty())
        head += "#include \"" + request.includeFileName + "\"\r\n \r\n";
    return std::nullopt;
}

MeasureRequest MeasureRequestFor(const ReplicationSettings& settings, const std::string& basicScene)
{
    MeasureRequest request;
    request.createMode = settings.CreateMode;
    request.sceneFile = settings.SelectedFile;
    request.includeFileName = settings.IncludeFileName;
    request.objectName = settings.ObjectName;
    request.basicScene = basicScene;
    return request;
}

Measurement MeasureObject(const MeasureRequest& request, const MeasureTools& tools)
{
    if (request.objectName.find_first_not_of(" \t") == std::string::npos)
        return MeasureFailure{MeasureFault::NothingToMeasure,
                              "Name the object to measure under Object to Replicate first."};
    std::string head;
    if (auto failure = ReadSceneHead(request, head))
        return *failure;

    const MeasuringFolder folder;
    if (folder.path().empty())
        return MeasureFailure{MeasureFault::Failed, std::string("Cannot make a folder under /tmp to measure in: ")
                                                        + std::strerror(folder.error()) + "."};
    const std::string scene = folder.path() + "/measure.pov";
    if (auto failure = WriteMeasuringScene(scene, MeasuringSceneText(head, request.objectName)))
        return *failure;

    ChildCommand command;
    // One pixel, no display and no image file: the scene stops at its #error before any render anyway.
    command.argv = {tools.povray, "+I" + scene, "+W1", "+H1", "-D", "-F", "-V"};
    command.limits.wallClock = tools.wallClock;
    command.limits.cpuSeconds = static_cast<unsigned>((tools.wallClock.count() + 999) / 1000);
    command.limits.mostOutputBytes = std::size_t{1} << 20;
    command.cancel = tools.cancel;
    return ReadOutcome(RunChildProcess(command), request, tools);
}

std::string MeasuringSceneText(std::string_view sceneHead, std::string_view objectName)
{
    std::string text(sceneHead);
    const std::string name(objectName);
    // The version line makes min_extent and max_extent known whatever version the head asks for.
    text += "\r\n#version 3.7;\r\n";
    text += "#declare " + std::string(kLowest) + " = min_extent(" + name + ");\r\n";
    text += "#declare " + std::string(kHighest) + " = max_extent(" + name + ");\r\n";
    for (std::string_view component : kComponents) {
        const std::string_view corner = component.starts_with("lowest") ? kLowest : kHighest;
        const std::string_view axis = component.substr(component.find('.'));
        // One short line per value, so that POV-Ray's wrapping of its console never splits one.
        text += "#debug concat(\"\\n" + std::string(kReportTag) + std::string(component) + " \", str("
                + std::string(corner) + std::string(axis) + ", 0, 17), \"\\n\")\r\n";
    }
    // Stopping here spares the render, and the photon and radiosity passes a scene may ask for.
    text += "#error \"measured\"\r\n";
    return text;
}

Measurement ReadMeasuringOutput(std::string_view console, const std::string& objectName)
{
    const std::vector<std::string> lines = ConsoleLines(console);
    if (auto extent = ReportedExtent(lines)) {
        if (!Bounded(*extent))
            return MeasureFailure{MeasureFault::Failed, "The object " + Quoted(objectName)
                                                            + " has no bounds that POV-Ray can measure; "
                                                              "it reaches to infinity, as a plane does."};
        return *extent;
    }
    const std::optional<std::string> error = FirstParseError(lines);
    if (!error)
        return MeasureFailure{MeasureFault::Failed, "POV-Ray did not report the size of " + Quoted(objectName) + "."};
    if (error->find("undeclared identifier '" + objectName + "'") != std::string::npos)
        return MeasureFailure{MeasureFault::NotDeclared,
                              "The object " + Quoted(objectName)
                                  + " is not declared in the scene text before the copies, so it cannot be measured."};
    return MeasureFailure{MeasureFault::ParseError,
                          "POV-Ray cannot read the scene text to measure " + Quoted(objectName) + ":\n" + *error};
}

double KeepApartDistance(const ObjectExtent& extent, bool upright)
{
    double farthest = 0;
    for (double x : {extent.lowest.x, extent.highest.x})
        for (double y : {extent.lowest.y, extent.highest.y})
            for (double z : {extent.lowest.z, extent.highest.z})
                farthest = std::max(farthest, upright ? std::hypot(x, z) : std::sqrt(x * x + y * y + z * z));
    return 2 * farthest;
}

double HeightOnFloor(const ObjectExtent& extent, int scale, double floorY)
{
    const double applied = scale == 0 ? 1 : scale;
    const double lowestPoint = applied > 0 ? applied * extent.lowest.y : applied * extent.highest.y;
    const double y = floorY - lowestPoint;
    return y == 0 ? 0 : y;
}

}  // namespace scatterwright
