#include "engine/placement/MeasuredObjects.h"

#include "engine/placement/SurfaceStand.h"
#include "engine/povray/ObjectSurface.h"
#include "engine/povray/SurfacePoints.h"
#include "engine/run/CopyPose.h"

#include <utility>

namespace scatterwright {

namespace {

// Directions the object's lowest point is found along, beside its cloud of
// surface points: the box's six faces and eight corners, whose lowest points
// are a box's very corners and a plank's or a crate's resting points.
std::vector<Position> ExtremeDirections()
{
    std::vector<Position> directions = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (double x : {-1.0, 1.0})
        for (double y : {-1.0, 1.0})
            for (double z : {-1.0, 1.0})
                directions.push_back({x, y, z});
    return directions;
}

// The cloud of surface points with the lowest points along the extreme directions.
std::vector<Position> SurfaceOf(const ProbeAnswers& answers, std::size_t cloud, std::size_t extremes)
{
    std::vector<Position> points = SurfacePointsAnswer(answers[cloud]);
    for (const std::optional<Position>& point : LowestPointAnswer(answers[extremes]))
        if (point)
            points.push_back(*point);
    return points;
}

}  // namespace

MeasuredObject::MeasuredObject(std::string objectName, const ObjectExtent& box, std::vector<Position> points)
    : name(std::move(objectName)),
      extent(box),
      surface(std::move(points)),
      m_corners(CornersOf(box.lowest, box.highest))
{}

std::span<const Position> MeasuredObject::restingPoints() const
{
    return surface.empty() ? std::span<const Position>(m_corners) : std::span<const Position>(surface);
}

const MeasuredObject* MeasuredObjects::find(std::string_view name) const
{
    for (const MeasuredObject& object : m_objects)
        if (object.name == name)
            return &object;
    return nullptr;
}

MeasuringAlong::MeasuringAlong(std::vector<std::string> names, bool surface, RunField field)
    : m_names(std::move(names)),
      m_surface(surface),
      m_field(field)
{}

void MeasuringAlong::ask(Probe& probe)
{
    // Each extent with its real lowest and highest points, as the floor rule takes them.
    for (const std::string& name : m_names) {
        Asked asked{AskStandingQuestions(probe, name), 0, 0};
        if (m_surface) {
            asked.cloud = probe.ask(SurfacePointsQuestion(name));
            asked.extremes = probe.ask(LowestPointQuestion(name, ExtremeDirections()));
        }
        m_asked.push_back(asked);
    }
}

std::variant<std::vector<MeasuredObject>, RunError> MeasuringAlong::take(const ProbeResult& result) const
{
    if (const auto* failure = std::get_if<ProbeFailure>(&result)) {
        if (failure->fault == ProbeFault::Cancelled)
            return CancelledBeforeWriting(m_field);
        for (std::size_t i = 0; i < m_asked.size(); ++i) {
            const MeasureFailure measured = MeasureFailureOf(*failure, m_asked[i].standing.extent, m_names[i]);
            if (measured.fault == MeasureFault::NotDeclared)
                return FieldRunError(m_field, RunProblem::NotDeclared, m_names[i]);
            if (auto notAnObject = NotAnObject(*failure, m_asked[i].standing.extent, m_names[i]))
                return FieldRunError(m_field, RunProblem::NotMeasured, m_names[i], *std::move(notAnObject));
        }
        return FieldRunError(m_field, RunProblem::NotMeasured, "", failure->message);
    }
    const ProbeAnswers& answers = std::get<ProbeAnswers>(result);
    std::vector<MeasuredObject> measured;
    for (std::size_t i = 0; i < m_asked.size(); ++i) {
        const Measurement extent = StandingAnswer(answers, m_asked[i].standing, m_names[i]);
        if (const auto* failure = std::get_if<MeasureFailure>(&extent))
            return FieldRunError(m_field, RunProblem::NotMeasured, "", failure->message);
        measured.emplace_back(m_names[i], std::get<ObjectExtent>(extent),
                              m_surface ? SurfaceOf(answers, m_asked[i].cloud, m_asked[i].extremes)
                                        : std::vector<Position>{});
    }
    return measured;
}

std::variant<std::vector<MeasuredObject>, RunError> MeasureObjects(const ReplicationSettings& settings,
                                                                   const RunPaths& paths, const CancelToken* cancel,
                                                                   const std::vector<std::string>& names, bool surface,
                                                                   RunField field)
{
    Probe probe(MeasureRequestFor(settings, paths).scene());
    MeasuringAlong along(names, surface, field);
    along.ask(probe);
    ProbeTools tools;
    tools.povray = paths.povray;
    tools.cancel = cancel;
    tools.task = names.size() == 1 ? MeasuringTask(names.front()) : "measuring the objects of the mix";
    return along.take(probe.run(tools));
}

RunError MeasuringRefusal(const MeasureFailure& failure, RunField field)
{
    if (failure.fault == MeasureFault::Cancelled)
        return CancelledBeforeWriting(field);
    return FieldRunError(field, RunProblem::NotMeasured, "", failure.message);
}

}  // namespace scatterwright
