#pragma once
// The run with placement options: the seeded sequence, and the step between
// drawing and writing that keeps copies apart and stands them on the floor or
// on an object.

#include "engine/placement/PlacementOptions.h"
#include "engine/povray/ObjectMeasure.h"
#include "engine/run/ReplicationRun.h"

#include <optional>
#include <variant>

namespace scatterwright {

// A run placed as `placement` says. Without a seed it draws from source, as
// any run does; with one, from a sequence of that seed made for this run
// alone, so that the same seed, settings, options and colours give the same
// blocks. Keeping copies apart or standing them on the floor draws every copy
// before the scene file is opened, and a run that cannot place them writes
// nothing. Standing on the floor needs the object measured for standing
// (MeasureStanding: its real lowest and highest points): given when the
// caller has it already, for the same scene head, include file and object,
// and otherwise measured with POV-Ray first. Standing on an object measures
// in the same start of POV-Ray as the first traces onto that object.
std::optional<RunError> RunReplication(const ReplicationSettings& settings, const ColorTable& colors,
                                       const PlacementOptions& placement, RandomSource& source, RunObserver& observer,
                                       const RunPaths& paths = {},
                                       const std::optional<ObjectExtent>& measured = std::nullopt);

// Whether placing the copies asks POV-Ray (measuring the objects, tracing the
// ground, finding the places to avoid), which a window does off its own thread.
bool PlacementAsksPovray(const ReplicationSettings& settings, const PlacementOptions& placement);

// A run's copies as the placement puts them, ready to be written: with every
// copy drawn and placed when the placement had to see them all first, and
// otherwise each drawn as it is written, from the source PlaceCopies was
// given, which must then last until the copies are written.
struct PlacedCopies {
    WrittenPlacement written;
    CopyDrawer drawCopy;
};

// The first half of RunReplication: every check, measurement and trace, with
// nothing written and the scene file not opened. The cancel token of paths
// ends POV-Ray's starts.
std::variant<PlacedCopies, RunError> PlaceCopies(const ReplicationSettings& settings, const ColorTable& colors,
                                                 const PlacementOptions& placement, RandomSource& source,
                                                 const RunPaths& paths = {},
                                                 const std::optional<ObjectExtent>& measured = std::nullopt);

// The second half: the copies written, each copy's number told to observer.
std::optional<RunError> RunReplication(const ReplicationSettings& settings, const PlacedCopies& placed,
                                       RunObserver& observer, const RunPaths& paths = {});

// The refusal of a run that stands copies on the floor when its object could not be measured.
RunError MeasuringRefusal(const MeasureFailure& failure);

// What the placement changes in the text: its record line, which names the
// variety's options too, and its axes.
WrittenPlacement WrittenPlacementOf(const PlacementOptions& placement, const VarietyOptions& variety = {});

}  // namespace scatterwright
