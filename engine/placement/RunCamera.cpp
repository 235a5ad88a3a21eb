#include "engine/placement/RunCamera.h"

#include "engine/placement/PlacementFrame.h"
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

}  // namespace

std::variant<std::optional<SceneCamera>, RunError> CameraForRun(const ReplicationSettings& settings,
                                                                const ViewOptions& view, const RunPaths& paths,
                                                                RunField asking)
{
    const double aspect = view.aspect.ratio();
    const UpAxis up = settings.Up;
    // A camera given looks at its point with the scene's up as its sky.
    if (view.camera)
        return std::optional<SceneCamera>(CameraLookingAt(up.toPlacement(view.camera->location),
                                                          up.toPlacement(view.camera->lookAt), view.camera->angle,
                                                          aspect));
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
    case CameraReading::Outcome::Read: {
        SceneCamera camera = reading.camera;
        camera.rays = RaysInPlacementFrame(camera.rays, up);
        return std::optional<SceneCamera>(camera);
    }
    case CameraReading::Outcome::Unreadable: break;
    }
    RunError refusal = FieldRunError(asking, RunProblem::CameraUnreadable, path, reading.why);
    refusal.upperText = std::to_string(reading.line);
    return refusal;
}

namespace {

// A hair against the box's size, for a box with no thickness along an axis.
Position Thickened(Position lowest, Position highest)
{
    const double size = std::max({highest.x - lowest.x, highest.y - lowest.y, highest.z - lowest.z, 1.0});
    const double hair = 1e-9 * size;
    for (auto [low, high] : {std::pair{&lowest.x, &highest.x}, {&lowest.y, &highest.y}, {&lowest.z, &highest.z}})
        if (*high - *low < hair)
            *high = *low + hair;
    return highest;
}

}  // namespace

SolidBox PlacedBox(const CopyPose& pose, const ObjectExtent& extent)
{
    const Position low = extent.lowest;
    const Position high = Thickened(extent.lowest, extent.highest);
    const Position corner = pose.placed(low);
    return {corner,
            {pose.placed({high.x, low.y, low.z}) - corner, pose.placed({low.x, high.y, low.z}) - corner,
             pose.placed({low.x, low.y, high.z}) - corner}};
}

SolidBox AreaBox(const ReplicationSettings& settings)
{
    return AxisBox(AreaLowest(settings), Thickened(AreaLowest(settings), AreaHighest(settings)));
}

std::vector<Ball> FramedBalls(std::span<const PlacedCopy> copies, const MeasuredObjects& objects,
                              const std::string& objectName)
{
    std::vector<Ball> balls;
    balls.reserve(copies.size());
    for (const PlacedCopy& copy : copies) {
        const std::string_view name = copy.values.variety.object.empty() ? objectName : copy.values.variety.object;
        const MeasuredObject* object = objects.find(name);
        if (!object) {
            balls.push_back({copy.pose.origin(), 0});
            continue;
        }
        // The ball round the corners of the copy's box as its pose places them.
        Position centre{};
        std::vector<Position> corners;
        for (const Position& corner : object->corners()) {
            corners.push_back(copy.pose.placed(corner));
            centre = centre + (1.0 / 8) * corners.back();
        }
        double radius = 0;
        for (const Position& corner : corners)
            radius = std::max(radius, Length(corner - centre));
        balls.push_back({centre, radius});
    }
    return balls;
}

std::vector<std::string> FramingCameraLines(const ReplicationSettings& settings,
                                            const std::optional<SceneCamera>& scene, std::span<const Ball> balls,
                                            const PictureAspect& aspect)
{
    SceneCamera camera =
        scene ? *scene : CameraFromTheFront(AreaLowest(settings), AreaHighest(settings), aspect.ratio());
    // Framed in the placement's frame, written in the scene's.
    const CameraRays framed = FramingRays(camera.rays, balls);
    const UpAxis up = settings.Up;
    camera.rays = {up.toScene(framed.location), up.toScene(framed.direction), up.toScene(framed.right),
                   up.toScene(framed.up)};
    return CameraStatementLines(camera, aspect.ratio());
}

}  // namespace scatterwright
