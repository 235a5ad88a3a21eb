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

std::variant<std::vector<MeasuredObject>, RunError> MeasureObjects(const ReplicationSettings& settings,
                                                                   const RunPaths& paths, const CancelToken* cancel,
                                                                   const std::vector<std::string>& names, bool surface,
                                                                   RunField field)
{
    Probe probe(MeasureRequestFor(settings, paths).scene());
    // Each extent with its real lowest and highest points, as the floor rule takes them.
    struct Asked {
        StandingQuestions standing;
        std::size_t cloud = 0;
        std::size_t extremes = 0;
    };
    std::vector<Asked> questions;
    for (const std::string& name : names) {
        Asked asked{AskStandingQuestions(probe, name)};
        if (surface) {
            asked.cloud = probe.ask(SurfacePointsQuestion(name));
            asked.extremes = probe.ask(LowestPointQuestion(name, ExtremeDirections()));
        }
        questions.push_back(asked);
    }
    ProbeTools tools;
    tools.povray = paths.povray;
    tools.cancel = cancel;
    tools.task = names.size() == 1 ? MeasuringTask(names.front()) : "measuring the objects of the mix";
    const ProbeResult result = probe.run(tools);
    if (const auto* failure = std::get_if<ProbeFailure>(&result)) {
        if (failure->fault == ProbeFault::Cancelled)
            return CancelledBeforeWriting(field);
        for (std::size_t i = 0; i < names.size(); ++i)
            if (MeasureFailureOf(*failure, questions[i].standing.extent, names[i]).fault == MeasureFault::NotDeclared)
                return FieldRunError(field, RunProblem::NotDeclared, names[i]);
        return FieldRunError(field, RunProblem::NotMeasured, "", failure->message);
    }
    const ProbeAnswers& answers = std::get<ProbeAnswers>(result);
    std::vector<MeasuredObject> measured;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Measurement extent = StandingAnswer(answers, questions[i].standing, names[i]);
        if (const auto* failure = std::get_if<MeasureFailure>(&extent))
            return FieldRunError(field, RunProblem::NotMeasured, "", failure->message);
        measured.emplace_back(names[i], std::get<ObjectExtent>(extent),
                              surface ? SurfaceOf(answers, questions[i].cloud, questions[i].extremes)
                                      : std::vector<Position>{});
    }
    return measured;
}

RunError MeasuringRefusal(const MeasureFailure& failure, RunField field)
{
    if (failure.fault == MeasureFault::Cancelled)
        return CancelledBeforeWriting(field);
    return FieldRunError(field, RunProblem::NotMeasured, "", failure.message);
}

}  // namespace scatterwright
