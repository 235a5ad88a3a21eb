#pragma once
// Measurements kept while what they measured stays as it was, so that a
// second Replicate or Preview of the same object starts no POV-Ray.

#include "engine/povray/ObjectMeasure.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace scatterwright {

// A file as it stood: missing, or its size, modification time and a hash of its bytes.
struct FileStamp {
    std::string path;
    bool present = false;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::uint64_t hash = 0;
    bool operator==(const FileStamp&) const = default;
};

// What a measurement depends on: the request (in Create mode the new scene's
// folder rather than its name), the scene head (Basic.dat in Create mode, the
// scene file in Append mode), the include file where the probe finds it, and
// every file these include in turn by a plain `#include "name"`, found by the
// same include search.
struct MeasureStamp {
    MeasureRequest request;
    std::vector<FileStamp> files;
    bool operator==(const MeasureStamp&) const = default;
};

MeasureStamp StampOf(const MeasureRequest& request);

// MeasureStanding through the cache on disk in tools.cacheFolder: an object
// measured before, with the scene head and every file it includes, POV-Ray
// and the probe's questions as they were, starts no POV-Ray.
Measurement MeasureStandingCached(const MeasureRequest& request, const MeasureTools& tools);

// The last good measurement, safe to use from any thread, in front of the cache on disk.
class MeasureCache final {
public:
    // The object's extent, with its real lowest and highest y (MeasureStanding),
    // from the cache when the stamp is unchanged, else as MeasureStandingCached
    // gives it, and kept when the measurement succeeds.
    Measurement measure(const MeasureRequest& request, const MeasureTools& tools);
    void forget();

private:
    std::mutex m_mutex;
    std::optional<MeasureStamp> m_stamp;
    ObjectExtent m_extent;
};

}  // namespace scatterwright
