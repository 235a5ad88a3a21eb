#pragma once
// A run in two halves: the plan, which makes every draw, measurement, trace
// and redraw with nothing written, and the writing of the planned copies. The
// window plans off its own thread, the command line on its one; both plan
// through PlanCopies and write through WriteCopies.

#include "engine/catalogue/ColorTable.h"
#include "engine/placement/PlacementOptions.h"
#include "engine/run/RandomSource.h"
#include "engine/run/ReplicationRun.h"
#include "engine/run/ReplicationSettings.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace scatterwright {

class CancelToken;
class MeasureCache;

// Everything a run is made from.
struct RunRequest {
    explicit RunRequest(ReplicationSettings runSettings, PlacementOptions runPlacement = {}, ColorTable runColors = {},
                        RunPaths runPaths = {})
        : settings(std::move(runSettings)),
          placement(std::move(runPlacement)),
          colors(std::move(runColors)),
          paths(std::move(runPaths))
    {}
    // The same request drawing from source when it is not seeded.
    RunRequest& drawingFrom(RandomSource& drawn)
    {
        source = &drawn;
        return *this;
    }

    ReplicationSettings settings;
    PlacementOptions placement;
    // The catalogue's colours; empty for a run of one colour.
    ColorTable colors;
    RunPaths paths;
    // The keep-apart distance measured from the object, as --apart auto and the
    // placement window's Measure take it, in place of placement.apart.
    bool measureApart = false;
    // What an unseeded run draws from; it must outlive the plan. None: a
    // sequence of the plan's own, re-seeded from the clock.
    RandomSource* source = nullptr;
    // The window's measurements, kept while the files they measured stay as
    // they were; none: measured afresh.
    std::shared_ptr<MeasureCache> measureCache;
};

// What POV-Ray must answer before the copies can be placed, decided in this
// one place for every run.
struct PovrayQuestions {
    // Objects measured for standing (their boxes, with their real lowest and
    // highest points): the object to replicate, or each object of the mix.
    std::vector<std::string> measure;
    // Points of each measured object's surface too, for copies that lean and rest on their lowest point.
    bool surfacePoints = false;
    // The object copies stand on, traced straight down at their places; empty for none.
    std::string standOn;
    // The objects no copy's origin may lie in or near.
    std::vector<std::string> avoid;

    bool any() const { return !measure.empty() || !standOn.empty() || !avoid.empty(); }
    bool operator==(const PovrayQuestions&) const = default;
};

PovrayQuestions QuestionsFor(const ReplicationSettings& settings, const PlacementOptions& placement,
                             bool measureApart = false);

// A run's copies placed and ready to be written, or drawn as they are written
// when nothing needs to see them all first.
struct CopyPlan {
    ReplicationSettings settings;
    RunPaths paths;
    // The record line after the creation comment, and a camera that frames the copies.
    WrittenPlacement written;
    // The keep-apart distance the copies were placed by, measured or given.
    double apart = 0;
    CopyDrawer drawCopy;
    // With as many as fit, when fewer copies found a place than were asked
    // for (settings.Replications is then how many did): the line that says so
    // and why the rest did not.
    std::string shortfall;
};

// Every check, draw, measurement, trace and redraw, with nothing written and
// the scene file not opened. cancel, when given, ends the planning from any
// thread within moments, POV-Ray's starts as well, as a refusal that says the
// run was cancelled.
std::variant<CopyPlan, RunError> PlanCopies(const RunRequest& request, const CancelToken* cancel = nullptr);

// The planned copies written, each copy's number told to observer, which can stop the writing.
std::optional<RunError> WriteCopies(const CopyPlan& plan, RunObserver& observer);

// Planned and written, cancelled by request.paths.cancel and the observer.
std::optional<RunError> RunReplication(const RunRequest& request, RunObserver& observer);

}  // namespace scatterwright
