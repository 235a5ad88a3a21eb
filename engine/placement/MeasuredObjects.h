#pragma once
// What a run's placement knows of the objects it places, as POV-Ray measured
// them: each one's box, with its real lowest and highest points, and for
// copies that lean and rest, points of its surface.

#include "engine/povray/ObjectMeasure.h"
#include "engine/povray/ObjectSurface.h"
#include "engine/povray/Probe.h"
#include "engine/run/Position.h"
#include "engine/run/ReplicationRun.h"
#include "engine/run/RunError.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace scatterwright {

class CancelToken;

struct MeasuredObject {
    std::string name;
    ObjectExtent extent;
    // Points of its surface; empty when only its box was measured.
    std::vector<Position> surface;

    // What the lowest point of a turned copy is found from: its surface points, or else its box's corners.
    std::span<const Position> restingPoints() const;
    std::span<const Position> corners() const { return m_corners; }

    MeasuredObject(std::string objectName, const ObjectExtent& box, std::vector<Position> points = {});

private:
    std::array<Position, 8> m_corners;
};

class MeasuredObjects final {
public:
    void add(MeasuredObject object) { m_objects.push_back(std::move(object)); }
    // The object of that name; none when it was not measured.
    const MeasuredObject* find(std::string_view name) const;
    bool empty() const { return m_objects.empty(); }

private:
    std::vector<MeasuredObject> m_objects;
};

// Objects measured in a start of POV-Ray that asks other questions too, such
// as the places of copies, so that a run starts POV-Ray once.
class MeasuringAlong final {
public:
    // Refusals name field; with surface, each object's surface points are measured too.
    MeasuringAlong(std::vector<std::string> names, bool surface, RunField field);

    void ask(Probe& probe);
    // The objects from the start's outcome, or the refusal, which names an object the scene does not declare.
    std::variant<std::vector<MeasuredObject>, RunError> take(const ProbeResult& result) const;

private:
    struct Asked {
        StandingQuestions standing;
        std::size_t cloud = 0;
        std::size_t extremes = 0;
    };
    std::vector<std::string> m_names;
    bool m_surface;
    RunField m_field;
    std::vector<Asked> m_asked;
};

// The objects measured in one POV-Ray start, which also finds an object the
// scene text does not declare; with surface, each one's surface points too.
// Refusals name field.
std::variant<std::vector<MeasuredObject>, RunError> MeasureObjects(const ReplicationSettings& settings,
                                                                   const RunPaths& paths, const CancelToken* cancel,
                                                                   const std::vector<std::string>& names, bool surface,
                                                                   RunField field);

// The refusal of a run that stands copies on the floor when its object could not be measured.
RunError MeasuringRefusal(const MeasureFailure& failure, RunField field = RunField::OnFloor);

}  // namespace scatterwright
