#include "engine/povray/ObjectSurface.h"

#include "engine/run/DecimalText.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace scatterwright {

namespace {

// Rays per side of the first grid and of each refining grid: 33 x 33 traces a
// pass. The refined grids span two cells of the one before, so that after two
// passes the spacing is 1/32 x 2/32 x 2/32 of the bounding sphere's diameter,
// about 1/8000 of it.
constexpr std::string_view kLowestPointSdl = R"sdl(#local SW_Lo = min_extent(OBJECT);
#local SW_Hi = max_extent(OBJECT);
#local SW_Centre = (SW_Lo + SW_Hi) / 2;
#local SW_Radius = vlength(SW_Hi - SW_Lo) / 2 + 1e-6;
#local SW_Cells = 32;
#for (SW_Row, 0, Scatterwright_Probe_Rows - 1)
  #local SW_Up = vnormalize(<Scatterwright_Probe_Input[SW_Row][0], Scatterwright_Probe_Input[SW_Row][1], Scatterwright_Probe_Input[SW_Row][2]>);
  #if (abs(SW_Up.y) < 0.9)
    #local SW_Side = vnormalize(vcross(SW_Up, y));
  #else
    #local SW_Side = vnormalize(vcross(SW_Up, x));
  #end
  #local SW_Front = vcross(SW_Up, SW_Side);
  #local SW_Start = SW_Centre - SW_Up * (SW_Radius + 1);
  #local SW_Found = 0;
  #local SW_Best = <0, 0, 0>;
  #local SW_BestS = 0;
  #local SW_BestT = 0;
  #local SW_Half = SW_Radius;
  #for (SW_Pass, 0, 2)
    #local SW_Step = 2 * SW_Half / SW_Cells;
    #local SW_S0 = SW_BestS;
    #local SW_T0 = SW_BestT;
    #for (SW_I, 0, SW_Cells)
      #for (SW_J, 0, SW_Cells)
        #local SW_S = SW_S0 - SW_Half + SW_I * SW_Step;
        #local SW_T = SW_T0 - SW_Half + SW_J * SW_Step;
        #local SW_Normal = <0, 0, 0>;
        #local SW_Hit = trace(OBJECT, SW_Start + SW_Side * SW_S + SW_Front * SW_T, SW_Up, SW_Normal);
        #if (vlength(SW_Normal) > 0)
          #if (SW_Found = 0 | vdot(SW_Hit, SW_Up) < vdot(SW_Best, SW_Up))
            #local SW_Best = SW_Hit;
            #local SW_BestS = SW_S;
            #local SW_BestT = SW_T;
          #end
          #local SW_Found = 1;
        #end
      #end
    #end
    #local SW_Half = SW_Step;
  #end
  Scatterwright_Probe_Number(SW_Found)
  Scatterwright_Probe_Vector(SW_Best)
#end
)sdl";

// One line per trace, without a macro call per number: tens of thousands of
// rows cost POV-Ray a fifth of the time. A vertical trace meets the surface at
// its own x and z, so only the hit and its height are written, and the normal
// where it is used. Numbers are written with 17 decimals, to within 1e-17 of
// what the trace found.
//
// The traces start a unit above the object's top, and for an object without
// bounds (a plane, a union with one) at kHighestTraceStart: POV-Ray finds no
// surface farther than 1e7 along a ray, and POV-Ray's box around a plane
// reaches 1e10.
constexpr std::string_view kSurfaceBelowSdl = R"sdl(#local SW_Top = min(max_extent(OBJECT).y, HIGHEST) + 1;
#for (SW_Row, 0, Scatterwright_Probe_Rows - 1)
  #local SW_Normal = <0, 0, 0>;
  #local SW_Hit = trace(OBJECT, <Scatterwright_Probe_Input[SW_Row][0], SW_Top, Scatterwright_Probe_Input[SW_Row][1]>, -y, SW_Normal);
  #write (Scatterwright_Probe_Answers, Scatterwright_Probe_Row, " ", str((vlength(SW_Normal) > 0), 0, 0), " ",
          str(SW_Hit.y, 0, 17)NORMAL, "\n")
#end
)sdl";

constexpr std::string_view kNormalSdl = R"sdl(, " ", vstr(3, SW_Normal, " ", 0, 17))sdl";

std::string WithObject(std::string_view sdl, std::string_view objectName)
{
    std::string text(sdl);
    for (std::size_t at = text.find("OBJECT"); at != std::string::npos; at = text.find("OBJECT", at))
        text.replace(at, 6, objectName);
    // The probe's scene takes CR LF like the scene text it follows.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
        text.replace(at, 1, "\r\n");
    return text;
}

Position At(std::span<const double> row, std::size_t first) { return {row[first], row[first + 1], row[first + 2]}; }

// A point of the object's own surface is no finer than the grid of traces
// that found it, far coarser than a float: read as the float's shortest
// decimal, a flat base at 1.2 is at 1.2, not at its trace's 1.2000000000000002.
Position ShortAt(std::span<const double> row, std::size_t first)
{
    return {FromSinglePrecision(row[first]), FromSinglePrecision(row[first + 1]), FromSinglePrecision(row[first + 2])};
}

}  // namespace

ProbeQuestion LowestPointQuestion(std::string_view objectName, const std::vector<Position>& directions)
{
    ProbeQuestion question;
    question.objects = {std::string(objectName)};
    question.sdl = WithObject(kLowestPointSdl, objectName);
    question.numbersPerRow = 4;
    question.inputsPerRow = 3;
    for (const Position& direction : directions)
        question.inputs.insert(question.inputs.end(), {direction.x, direction.y, direction.z});
    return question;
}

std::vector<std::optional<Position>> LowestPointAnswer(const ProbeRows& rows)
{
    std::vector<std::optional<Position>> points;
    for (std::size_t r = 0; r < rows.size(); ++r)
        points.push_back(rows[r][0] != 0 ? std::optional<Position>(ShortAt(rows[r], 1)) : std::nullopt);
    return points;
}

StandingQuestions AskStandingQuestions(Probe& probe, std::string_view objectName)
{
    StandingQuestions questions;
    questions.extent = probe.ask(ExtentQuestion(objectName));
    questions.extremes = probe.ask(LowestPointQuestion(objectName, {{0, 1, 0}, {0, -1, 0}}));
    return questions;
}

Measurement StandingAnswer(const ProbeAnswers& answers, const StandingQuestions& questions,
                           const std::string& objectName)
{
    Measurement box = ExtentAnswer(answers[questions.extent], objectName);
    if (std::holds_alternative<MeasureFailure>(box))
        return box;
    ObjectExtent measured = std::get<ObjectExtent>(box);
    const auto extremes = LowestPointAnswer(answers[questions.extremes]);
    if (extremes.size() != 2 || !extremes[0] || !extremes[1])
        return MeasureFailure{MeasureFault::Failed,
                              "POV-Ray's traces found no surface of \"" + objectName + "\" to stand on."};
    // Traces never reach past the box; where they come within a hair of it, the
    // box is exact there (a sphere, a torus, a flat base) and keeps its digits.
    const double size = std::hypot(measured.highest.x - measured.lowest.x, measured.highest.y - measured.lowest.y,
                                   measured.highest.z - measured.lowest.z);
    const double hair = 1e-5 * size;
    if (extremes[0]->y - measured.lowest.y > hair)
        measured.lowest.y = extremes[0]->y;
    if (measured.highest.y - extremes[1]->y > hair)
        measured.highest.y = extremes[1]->y;
    return measured;
}

Measurement MeasureStanding(const MeasureRequest& request, const MeasureTools& tools)
{
    Probe probe(request.scene());
    const StandingQuestions questions = AskStandingQuestions(probe, request.objectName);
    const ProbeResult result =
        probe.run({tools.povray, tools.wallClock, tools.cancel, MeasuringTask(request.objectName), std::nullopt});
    if (const auto* failure = std::get_if<ProbeFailure>(&result))
        return MeasureFailureOf(*failure, questions.extent, request.objectName);
    return StandingAnswer(std::get<ProbeAnswers>(result), questions, request.objectName);
}

ProbeQuestion DeclaredQuestion(std::string_view name)
{
    ProbeQuestion question;
    const std::string identifier(name);
    question.sdl = "#ifdef (" + identifier
                   + ")\r\n  Scatterwright_Probe_Number(1)\r\n#else\r\n"
                     "  Scatterwright_Probe_Number(0)\r\n#end";
    return question;
}

ProbeQuestion SurfaceBelowQuestion(std::string_view objectName, const std::vector<std::pair<double, double>>& ground,
                                   SurfaceNormals normals)
{
    ProbeQuestion question;
    const std::string name(objectName);
    question.objects = {name};
    std::string sdl = WithObject(kSurfaceBelowSdl, name);
    sdl.replace(sdl.find("HIGHEST"), 7, ShortestDecimal(kHighestTraceStart));
    sdl.replace(sdl.find("NORMAL"), 6, normals == SurfaceNormals::Asked ? kNormalSdl : "");
    // Undeclared, the question answers nothing rather than stopping the probe's other questions.
    question.sdl = "#ifdef (" + name + ")\r\n" + sdl + "#end";
    question.numbersPerRow = normals == SurfaceNormals::Asked ? 5 : 2;
    question.inputsPerRow = 2;
    for (const auto& [x, z] : ground)
        question.inputs.insert(question.inputs.end(), {x, z});
    return question;
}

std::vector<std::optional<SurfaceHit>> SurfaceBelowAnswer(const ProbeRows& rows,
                                                          const std::vector<std::pair<double, double>>& ground)
{
    std::vector<std::optional<SurfaceHit>> hits;
    for (std::size_t r = 0; r < rows.size() && r < ground.size(); ++r) {
        if (rows[r][0] == 0) {
            hits.emplace_back();
            continue;
        }
        const Position point{ground[r].first, rows[r][1], ground[r].second};
        if (rows.width() < 5) {
            hits.push_back(SurfaceHit{point, {0, 1, 0}});
            continue;
        }
        Position normal = At(rows[r], 2);
        const double length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
        // The side the trace came from: an open surface's normal may face either way.
        const double towardsTrace = normal.y < 0 ? -1 / length : 1 / length;
        normal = {normal.x * towardsTrace, normal.y * towardsTrace, normal.z * towardsTrace};
        hits.push_back(SurfaceHit{point, normal});
    }
    return hits;
}

double SlopeDegrees(const Position& normal)
{
    return std::acos(std::clamp(normal.y, -1.0, 1.0)) * 180 / std::numbers::pi;
}

}  // namespace scatterwright
