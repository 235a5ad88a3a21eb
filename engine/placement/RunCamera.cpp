#include "engine/placement/RunCamera.h"

#include "engine/placement/LeanedLowest.h"
#include "engine/run/CopyVariety.h"
#include "engine/run/SpaceVector.h"
#include "engine/system/PlainFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>

namespace scatterwright {

namespace {

Position AreaLowest(const ReplicationSettings& s) { return {s.AreaX1, s.AreaY1, s.AreaZ1}; }
Position AreaHighest(const ReplicationSettings& s)
{
    return {static_cast<double>(s.AreaX2), static_cast<double>(s.AreaY2), static_cast<double>(s.AreaZ2)};
}

// The farthest the object reaches from its own origin.
double Reach(const ObjectExtent& extent)
{
    const double x = std::max(std::fabs(extent.lowest.x), std::fabs(extent.highest.x));
    const double y = std::max(std::fabs(extent.lowest.y), std::fabs(extent.highest.y));
    const double z = std::max(std::fabs(extent.lowest.z), std::fabs(extent.highest.z));
    return std::sqrt(x * x + y * y + z * z);
}

}  // namespace

std::variant<std::optional<SceneCamera>, RunError> CameraForRun(const ReplicationSettings& settings,
                                                                const ViewOptions& view, const RunPaths& paths,
                                                                RunField asking)
{
    const double aspect = view.aspect.ratio();
    if (view.camera)
        return std::optional<SceneCamera>(
            CameraLookingAt(view.camera->location, view.camera->lookAt, view.camera->angle, aspect));
    const std::string& path = settings.CreateMode ? paths.basicScene : settings.SelectedFile;
    const RunField file = settings.CreateMode ? RunField::BasicScene : RunField::SceneFile;
    std::string text;
    const PlainFile scene = PlainFile::Open(path, O_RDONLY);
    if (!scene.isOpen()) {
        // An appended run to a file not made yet has no camera.
        if (scene.openError() == ENOENT && !settings.CreateMode)
            return std::optional<SceneCamera>();
        return FileRunError(file, path, "Cannot read the camera of \"" + path + "\": " + scene.reason() + ".");
    }
    if (const int error = ReadAll(scene.descriptor(), text))
        return FileRunError(file, path, "Cannot read the camera of \"" + path + "\": " + std::strerror(error) + ".");
    const CameraReading reading = ReadLastCamera(text, aspect);
    switch (reading.outcome) {
    case CameraReading::Outcome::None: return std::optional<SceneCamera>();
    case CameraReading::Outcome::Read: return std::optional<SceneCamera>(reading.camera);
    case CameraReading::Outcome::Unreadable: break;
    }
    RunError refusal = FieldRunError(asking, RunProblem::CameraUnreadable, path, reading.why);
    refusal.upperText = std::to_string(reading.line);
    return refusal;
}

std::vector<Ball> FramedBalls(const ReplicationSettings& settings, std::span<const CopyValues> copies,
                                   std::span<const ObjectExtent> extents, const std::vector<std::string>& objects)
{
    std::vector<Ball> balls;
    balls.reserve(copies.size());
    for (const CopyValues& copy : copies) {
        std::size_t object = 0;
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (objects[i] == copy.variety.object)
                object = i;
        const double width = AppliedComponent(WidthScale(copy.variety, settings, copy.s));
        const double height = AppliedComponent(HeightScale(copy.variety, settings, copy.s));
        const double scale = std::max(std::fabs(width), std::fabs(height));
        Position origin{static_cast<double>(copy.x), copy.restingY.value_or(copy.y), static_cast<double>(copy.z)};
        double reach = Reach(extents[object]) * scale;
        if (copy.aligned) {
            origin = copy.aligned->at;
            reach += std::fabs(copy.aligned->lift);
        }
        balls.push_back({origin, reach});
    }
    return balls;
}

std::vector<std::string> FramingCameraLines(const ReplicationSettings& settings,
                                            const std::optional<SceneCamera>& scene, std::span<const Ball> balls,
                                            const PictureAspect& aspect)
{
    SceneCamera camera =
        scene ? *scene : CameraFromTheFront(AreaLowest(settings), AreaHighest(settings), aspect.ratio());
    camera.rays = FramingRays(camera.rays, balls);
    return CameraStatementLines(camera, aspect.ratio());
}

}  // namespace scatterwright
