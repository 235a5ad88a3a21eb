#pragma once
// The replication run: header, one object block per copy, footer.

#include "engine/run/ObjectBlock.h"
#include "engine/run/ReplicationSettings.h"
#include "engine/run/modCommon.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace scatterwright {

class CancelToken;

// What a front end sees of a run while it lasts, and how it stops one. The
// calls come on the thread that runs the replication.
class RunObserver {
public:
    RunObserver() = default;
    RunObserver(const RunObserver&) = delete;
    RunObserver& operator=(const RunObserver&) = delete;
    virtual ~RunObserver() = default;

    // Once the header is written, before the first copy.
    virtual void headerWritten() {}
    // With each copy number, before the copy is drawn and written.
    virtual void copyStarted(std::int16_t /*i*/) {}
    // Asked before every copy. A run that is told to stop is undone like a
    // failed one and reports that it was cancelled.
    virtual bool cancelled() { return false; }
};

// Gives copy i ready to be written, asked once per copy in order from 1: drawn
// just then, or handed out from the copies a plan placed before any is written.
using CopyDrawer = std::function<PlacedCopy(std::int16_t i)>;

struct RunPaths {
    std::string basicScene = "Basic.dat";
    // POV-Ray, for a run that measures its object to stand copies on the floor
    // or traces the object they stand on.
    std::string povray = "povray";
    // Ends such a measurement at once, from any thread; none when empty.
    const CancelToken* cancel = nullptr;
    // A Create run that makes a new file or none, as the command line's does:
    // a file of its name is never added to, not even one that appears while
    // the run reads and measures.
    bool onlyNewScene = false;
    // A Create run that replaces a file of its name whole, once the new one is
    // complete, as the command line's --replace does; the old file stays until then.
    bool replaceScene = false;
    // Where the colour table was read, for the message when it holds no colours.
    std::string catalogue = "Colors.mdb";
    // The cache on disk that the object's measurement is kept in and found
    // in (see MeasureStandingCached); none when empty.
    std::string cacheFolder{};
    // The folder POV-Ray searches first for the files the scene text includes;
    // the scene file's own when empty. A preview runs on copies of the user's
    // files in a folder of its own, and names the user's folder here.
    std::string includeFolder{};
};

// What a placement writes before the copies: the record line after the
// creation comment (none when empty), and a camera statement after the
// comments (none when empty).
struct WrittenPlacement {
    std::string comment;
    std::vector<std::string> camera{};
};

// Writes the run's text at the end of settings.SelectedFile: the header with
// the placement's lines, then each copy as drawCopy gives it, so that a run
// whose copies are drawn as they are written needs no memory for them. On
// failure or cancellation the scene file is left exactly as it was before the
// run (removed if the run created it) and the error says which file and why.
std::optional<RunError> WriteScene(const ReplicationSettings& settings, const WrittenPlacement& placement,
                                   const CopyDrawer& drawCopy, RunObserver& observer, const RunPaths& paths = {});

// What a run needs before it measures or opens anything: in Create mode the
// basic scene text, and with random colours a colour table that holds some.
std::optional<RunError> RefuseMissingInput(const ReplicationSettings& settings, const ColorTable& colors,
                                           const RunPaths& paths);
std::optional<RunError> RefuseMissingBasicScene(const ReplicationSettings& settings, const std::string& basicScene);

// "// The following was created by Scatterwright on mm-dd-yyyy @ hh:mm AM".
std::string CreationComment(const std::tm& localTime);

}  // namespace scatterwright
