#include "engine/placement/SurfaceStand.h"

#include "engine/placement/KeepCopiesApart.h"
#include "engine/run/DecimalText.h"
#include "engine/system/Utf8AndBlanks.h"

#include <cmath>
#include <cstdint>

namespace scatterwright {

namespace {

RunError NotDeclared(const std::string& target)
{
    return FieldRunError(RunField::StandOn, RunProblem::StandOnNotDeclared, target,
                         "The object " + InDoubleQuotes(target)
                             + " to stand on is not declared in the scene text before the copies.");
}

// A slope limit and a turn towards the surface are what need its normal.
SurfaceNormals NormalsFor(const PlacementOptions& placement)
{
    return placement.maxSlope < 90 || placement.align > 0 ? SurfaceNormals::Asked : SurfaceNormals::NotAsked;
}

}  // namespace

RunError CancelledBeforeWriting(RunField field)
{
    RunError cancelled;
    cancelled.field = field;
    cancelled.problem = RunProblem::Cancelled;
    cancelled.message = "The run was cancelled. Nothing was written.";
    return cancelled;
}

GroundProbe::GroundProbe(const ReplicationSettings& settings, const PlacementOptions& placement, const RunPaths& paths,
                         const CancelToken* cancel)
    : m_scene(MeasureRequestFor(settings, paths).scene()),
      m_object(settings.ObjectName),
      m_target(placement.on),
      m_normals(NormalsFor(placement))
{
    m_tools.povray = paths.povray;
    m_tools.cancel = cancel;
    m_tools.task = MeasuringTask(m_object);
    m_tools.deadline = std::chrono::steady_clock::now() + kPovrayTimeLimit;
}

RunError GroundProbe::refusal(const ProbeFailure& failure, std::optional<std::size_t> extentQuestion) const
{
    // With no object to stand on, the copies stand on the floor, so the failure belongs to that
    // field instead.
    const RunField field = m_target.empty() ? RunField::OnFloor : RunField::StandOn;
    if (failure.fault == ProbeFault::Cancelled)
        return CancelledBeforeWriting(field);
    // Only the extent question names the copied object; the one stood on is asked about only once declared.
    const MeasureFailure measured = MeasureFailureOf(failure, extentQuestion.value_or(SIZE_MAX), m_object);
    return FieldRunError(field, RunProblem::NotMeasured, "", measured.message);
}

std::variant<ObjectExtent, RunError>
GroundProbe::measure(const GroundPoints& first, GroundHits& hits, const std::function<void(Probe&)>& askAlong,
                     const std::function<std::optional<RunError>(const ProbeResult&)>& takeAlong,
                     const std::function<void(Probe&)>& askAfter) const
{
    Probe probe(m_scene);
    askAlong(probe);
    const StandingQuestions standing = AskStandingQuestions(probe, m_object);
    std::optional<std::size_t> declared, below;
    if (!m_target.empty()) {
        declared = probe.ask(DeclaredQuestion(m_target));
        below = probe.ask(SurfaceBelowQuestion(m_target, first, m_normals));
    }
    if (askAfter)
        askAfter(probe);
    const ProbeResult result = probe.run(m_tools);
    if (const auto* failure = std::get_if<ProbeFailure>(&result)) {
        if (MeasureFailureOf(*failure, standing.extent, m_object).fault == MeasureFault::NotDeclared)
            return refusal(*failure, standing.extent);
        if (declared)
            for (const std::size_t question : {*declared, *below})
                if (auto notAnObject = NotAnObject(*failure, question, m_target))
                    return FieldRunError(RunField::StandOn, RunProblem::NotAskedOfPovray, m_target,
                                         *std::move(notAnObject));
    }
    if (auto refused = takeAlong(result))
        return *refused;
    if (const auto* failure = std::get_if<ProbeFailure>(&result))
        return refusal(*failure, standing.extent);
    const ProbeAnswers& answers = std::get<ProbeAnswers>(result);
    const Measurement measured = StandingAnswer(answers, standing, m_object);
    if (const auto* failure = std::get_if<MeasureFailure>(&measured))
        return FieldRunError(m_target.empty() ? RunField::OnFloor : RunField::StandOn, RunProblem::NotMeasured, "",
                             failure->message);
    if (declared) {
        if (answers[*declared].size() != 1 || answers[*declared][0][0] == 0)
            return NotDeclared(m_target);
        hits = SurfaceBelowAnswer(answers[*below], first);
    }
    return std::get<ObjectExtent>(measured);
}

std::optional<RunError> GroundProbe::trace(const GroundPoints& points, GroundHits& hits,
                                           std::optional<ProbeQuestion> along, ProbeRows* alongRows) const
{
    Probe probe(m_scene);
    const std::size_t below = probe.ask(SurfaceBelowQuestion(m_target, points, m_normals));
    const std::size_t alongAsked = along ? probe.ask(std::move(*along)) : SIZE_MAX;
    const ProbeResult result = probe.run(m_tools);
    if (const auto* failure = std::get_if<ProbeFailure>(&result))
        return refusal(*failure, std::nullopt);
    const ProbeAnswers& answers = std::get<ProbeAnswers>(result);
    hits = SurfaceBelowAnswer(answers[below], points);
    if (alongAsked != SIZE_MAX && alongRows)
        *alongRows = answers[alongAsked];
    return std::nullopt;
}

std::optional<RunError> GroundProbe::ask(ProbeQuestion question, ProbeRows& rows) const
{
    Probe probe(m_scene);
    const std::size_t asked = probe.ask(std::move(question));
    const ProbeResult result = probe.run(m_tools);
    if (const auto* failure = std::get_if<ProbeFailure>(&result))
        return refusal(*failure, std::nullopt);
    rows = std::get<ProbeAnswers>(result)[asked];
    return std::nullopt;
}

std::array<double, 9> TurnTowards(const Position& normal, double align)
{
    // The axis is +Y x normal; its length is the sine of the angle between them.
    const double kx = normal.z, kz = -normal.x;
    const double sine = std::hypot(kx, kz);
    const double angle = align * std::atan2(sine, normal.y);
    if (angle == 0 || (sine < 1e-12 && normal.y > 0))
        return {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // A normal straight down turns the copy over about X.
    const double ux = sine < 1e-12 ? 1 : kx / sine, uz = sine < 1e-12 ? 0 : kz / sine;  // the unit axis (ux, 0, uz)
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    // Rodrigues' rotation R; row i of POV-Ray's matrix is R applied to the i-th axis.
    const double r[3][3] = {{c + t * ux * ux, -s * uz, t * ux * uz},
                            {s * uz, c, -s * ux},
                            {t * ux * uz, s * ux, c + t * uz * uz}};
    return {r[0][0], r[1][0], r[2][0], r[0][1], r[1][1], r[2][1], r[0][2], r[1][2], r[2][2]};
}

RunError MissedRefusal(std::size_t traces, const ReplicationSettings& settings, const PlacementOptions& placement)
{
    // Across the ground as the scene has it: with z up the placement's z is the scene's y turned round.
    const std::string across = settings.Up.z ? " and y from " + ShortestDecimal(-settings.AreaZ2Exact) + " to "
                                                   + ShortestDecimal(settings.AreaZ1 == 0 ? 0 : -settings.AreaZ1)
                                             : " and z from " + ShortestDecimal(settings.AreaZ1) + " to "
                                                   + ShortestDecimal(settings.AreaZ2);
    return FieldRunError(RunField::StandOn, RunProblem::CopiesDoNotFit, "0",
                         "None of the " + std::to_string(traces) + " places traced straight down onto "
                             + InDoubleQuotes(placement.on) + " met its surface in the area box, at x from "
                             + ShortestDecimal(settings.AreaX1) + " to " + ShortestDecimal(settings.AreaX2) + across
                             + ". Move the area box over " + InDoubleQuotes(placement.on) + ".");
}

std::string GroundLimits(const PlacementOptions& placement)
{
    std::string limits;
    if (placement.maxSlope != (placement.coversObject() ? kOverMaxSlope : 90))
        limits += " no steeper than " + ShortestDecimal(placement.maxSlope) + " degrees";
    if (placement.heights)
        limits += std::string(limits.empty() ? "" : ",") + " at heights " + ShortestDecimal(placement.heights->from)
                  + " to " + ShortestDecimal(placement.heights->to);
    if (placement.keepsApart())
        limits += std::string(limits.empty() ? "" : ",") + " kept " + ShortestDecimal(placement.apart) + " apart";
    return limits;
}

RunError NoGroundRefusal(std::size_t found, std::size_t copies, const PlacementOptions& placement)
{
    return FieldRunError(RunField::StandOn, RunProblem::CopiesDoNotFit, std::to_string(found),
                         "Only " + std::to_string(found) + " of the " + std::to_string(copies)
                             + " copies found ground on " + InDoubleQuotes(placement.on) + " in the area box"
                             + GroundLimits(placement) + ": copy " + std::to_string(found + 1) + " found none in "
                             + std::to_string(kTriesPerCopy) + " places tried. Make the area box cover more of "
                             + InDoubleQuotes(placement.on) + ", or the number of copies smaller or the limits wider.");
}

}  // namespace scatterwright
