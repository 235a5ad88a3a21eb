#include "engine/povray/ObjectMeasure.h"

#include "engine/run/DecimalText.h"
#include "engine/run/ReplicationRun.h"
#include "engine/run/RunError.h"
#include "engine/system/Utf8AndBlanks.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <regex>

namespace scatterwright {

namespace {

// POV-Ray's bounding box of an unbounded object (a plane, say) reaches 1e10;
// a bounded one reaching beyond any scene is told apart from it.
constexpr double kUnbounded = 1e10;

// The farthest a corner of the extent lies from the origin along an axis; a NaN stands out as unbounded.
double Reach(const ObjectExtent& extent)
{
    double reach = 0;
    for (double v :
         {extent.lowest.x, extent.lowest.y, extent.lowest.z, extent.highest.x, extent.highest.y, extent.highest.z})
        reach = std::isnan(v) ? kUnbounded : std::max(reach, std::fabs(v));
    return reach;
}

MeasureFault FaultOf(ProbeFault fault)
{
    // With no default label, a compiler that checks switches can point out a ProbeFault added
    // later. The last four share the general fault, and their own message still reaches the user
    // through MeasureFailureOf.
    switch (fault) {
    case ProbeFault::PovrayMissing: return MeasureFault::PovrayMissing;
    case ProbeFault::ParseError: return MeasureFault::ParseError;
    case ProbeFault::TimedOut: return MeasureFault::TimedOut;
    case ProbeFault::Cancelled: return MeasureFault::Cancelled;
    case ProbeFault::Unreadable:
    case ProbeFault::Refused:
    case ProbeFault::BrokeOff:
    case ProbeFault::Unanswered: break;
    }
    return MeasureFault::Failed;
}

// POV-Ray gives a plane, and an intersection or difference of planes, cones
// or quadrics such as a chess piece's crown, a box reaching to infinity; a
// bounded_by in the declaration is what gives it one.
std::string UnboundedMessage(const std::string& objectName)
{
    return "The object " + InDoubleQuotes(objectName)
           + " has no bounds that POV-Ray can measure; it reaches to infinity, as a plane does, or POV-Ray cannot "
             "bound the intersection or difference it is made of. Give it a bounded_by { box { <x1, y1, z1>, "
             "<x2, y2, z2> } } around its visible part where it is declared.";
}

// What POV-Ray took a name for when it stood in min_extent( ) and was no
// object, in POV-Ray's own words: "Expected ')', texture identifier found
// instead" (a float's and a vector's read "float function 'float identifier'"),
// or, for a macro, the '(' its call lacks: "Expected '(', ) found instead".
std::optional<std::string> NonObjectKind(const std::string& povrayWords)
{
    // Turned first in a scene with z up, a macro's name is refused where it is declared again.
    static const std::regex kMacro(R"(Expected '\(',\s+\)\s+found|Expected 'undeclared identifier',\s+macro)");
    // A scene with z up turns the object first, where POV-Ray expects 'object'.
    static const std::regex kIdentifier(
        R"(Expected '(?:\)|object)',\s+(?:\w+\s+function\s+')?(\w+)\s+identifier'?\s+found)");
    if (std::regex_search(povrayWords, kMacro))
        return "macro";
    std::smatch kind;
    if (std::regex_search(povrayWords, kind, kIdentifier))
        return kind[1].str();
    return std::nullopt;
}

std::string WithArticle(const std::string& noun)
{
    return (noun.find_first_of("aeiou") == 0 ? "an " : "a ") + noun;
}

}  // namespace

MeasureRequest MeasureRequestFor(const ReplicationSettings& settings, const std::string& basicScene)
{
    MeasureRequest request;
    request.createMode = settings.CreateMode;
    request.sceneFile = settings.SelectedFile;
    request.includeFileName = settings.IncludeFileName;
    request.objectName = settings.ObjectName;
    request.basicScene = basicScene;
    request.up = settings.Up;
    return request;
}

MeasureRequest MeasureRequestFor(const ReplicationSettings& settings, const RunPaths& paths)
{
    MeasureRequest request = MeasureRequestFor(settings, paths.basicScene);
    request.includeFolder = paths.includeFolder;
    return request;
}

// Must fill the same fields as the overload for settings. MeasureCache compares whole requests, so
// a field set in only one of them would keep a measurement made from the form from serving the
// run.
MeasureRequest MeasureRequestFor(const ReplicationForm& form, const std::string& basicScene)
{
    MeasureRequest request;
    request.createMode = form.CreateMode;
    request.sceneFile = form.SelectedFile;
    request.includeFileName = form.IncludeFileName;
    request.objectName = form.ObjectName;
    request.basicScene = basicScene;
    return request;
}

std::string MeasuringTask(const std::string& objectName) { return "measuring " + InDoubleQuotes(objectName); }

ProbeQuestion ExtentQuestion(std::string_view objectName)
{
    ProbeQuestion question;
    const std::string name(objectName);
    question.sdl =
        "Scatterwright_Probe_Vector(min_extent(" + name + "))\r\nScatterwright_Probe_Vector(max_extent(" + name + "))";
    question.objects = {name};
    question.numbersPerRow = 6;
    return question;
}

Measurement ExtentAnswer(const ProbeRows& rows, const std::string& objectName)
{
    if (rows.size() != 1)
        return MeasureFailure{MeasureFault::Failed,
                              "POV-Ray did not report the size of " + InDoubleQuotes(objectName) + "."};
    const auto row = rows[0];
    // POV-Ray keeps bounding boxes in single precision; their floats' noise would reach the scene text.
    const auto corner = [&row](std::size_t first) {
        return Position{FromSinglePrecision(row[first]), FromSinglePrecision(row[first + 1]),
                        FromSinglePrecision(row[first + 2])};
    };
    const ObjectExtent extent{corner(0), corner(3)};
    const double reach = Reach(extent);
    if (reach >= kUnbounded)
        return MeasureFailure{MeasureFault::Failed, UnboundedMessage(objectName)};
    if (reach > kLargestSceneNumber)
        return MeasureFailure{MeasureFault::Failed, "The object " + InDoubleQuotes(objectName)
                                                        + " reaches more than 1000000000 from its origin, far beyond "
                                                          "any scene."};
    return extent;
}

MeasureFailure MeasureFailureOf(const ProbeFailure& failure, std::size_t question, const std::string& objectName)
{
    if (failure.fault == ProbeFault::ParseError && failure.question == question
        && failure.povrayWords.find("undeclared identifier '" + objectName + "'") != std::string::npos)
        return MeasureFailure{MeasureFault::NotDeclared,
                              "The object " + InDoubleQuotes(objectName)
                                  + " is not declared in the scene text before the copies, so it cannot be measured."};
    if (auto notAnObject = NotAnObject(failure, question, objectName))
        return MeasureFailure{MeasureFault::ParseError, *std::move(notAnObject)};
    return MeasureFailure{FaultOf(failure.fault), failure.message};
}

std::optional<std::string> NotAnObject(const ProbeFailure& failure, std::size_t question, const std::string& name)
{
    if (failure.fault != ProbeFault::ParseError || failure.question != question)
        return std::nullopt;
    const auto kind = NonObjectKind(failure.povrayWords);
    if (!kind)
        return std::nullopt;
    return "POV-Ray reads " + InDoubleQuotes(name) + " as " + WithArticle(*kind)
           + ", not an object: an object is needed here.";
}

Measurement MeasureObject(const MeasureRequest& request, const MeasureTools& tools)
{
    if (request.objectName.find_first_not_of(" \t") == std::string::npos)
        return MeasureFailure{MeasureFault::NothingToMeasure,
                              "Name the object to measure under Object to Replicate first."};
    Probe probe(request.scene());
    const std::size_t extent = probe.ask(ExtentQuestion(request.objectName));
    const ProbeResult result =
        probe.run({tools.povray, tools.wallClock, tools.cancel, MeasuringTask(request.objectName), std::nullopt});
    if (const auto* failure = std::get_if<ProbeFailure>(&result))
        return MeasureFailureOf(*failure, extent, request.objectName);
    return ExtentAnswer(std::get<ProbeAnswers>(result)[extent], request.objectName);
}

// Trying the eight corners is enough, as no point of a box lies farther from the origin, or from
// the Y axis, than its farthest corner. A box from (-1, 0, -1) to (3, 12, 4) gives 2 * 5 = 10
// upright and 2 * 13 = 26 otherwise.
double KeepApartDistance(const ObjectExtent& extent, bool upright)
{
    double farthest = 0;
    for (double x : {extent.lowest.x, extent.highest.x})
        for (double y : {extent.lowest.y, extent.highest.y})
            for (double z : {extent.lowest.z, extent.highest.z})
                farthest = std::max(farthest, upright ? std::hypot(x, z) : std::sqrt(x * x + y * y + z * z));
    return 2 * farthest;
}

double MeasuredApartDistance(const ObjectExtent& extent, bool upright)
{
    return RoundUpToThousandths(KeepApartDistance(extent, upright));
}

// With y from -1 to 3 and the floor at 0, scale 2 puts the lowest point at -2 and returns 2; scale
// -2 puts it at -6, from the highest y, and returns 6.
double HeightOnFloor(const ObjectExtent& extent, int scale, double floorY)
{
    const double applied = scale == 0 ? 1 : scale;
    const double lowestPoint = applied > 0 ? applied * extent.lowest.y : applied * extent.highest.y;
    const double y = ToFifteenDigits(floorY - lowestPoint);
    // Negative zero equals 0, so this turns it into plain 0 and no sign is left on a zero height.
    return y == 0 ? 0 : y;
}

}  // namespace scatterwright
