#include "engine/placement/CopyPlan.h"

#include "engine/catalogue/ColorPalette.h"
#include "engine/placement/ApartSizes.h"
#include "engine/placement/CopyPlacer.h"
#include "engine/placement/DensityMap.h"
#include "engine/placement/MeasuredObjects.h"
#include "engine/placement/PlacementFrame.h"
#include "engine/placement/RunCamera.h"
#include "engine/system/Utf8AndBlanks.h"
#include "engine/placement/StandingCopies.h"
#include "engine/placement/SurfaceStand.h"
#include "engine/povray/MeasureCache.h"
#include "engine/povray/ObjectSurface.h"
#include "engine/run/ObjectBlock.h"
#include "engine/povray/DeclaredTextures.h"
#include "engine/run/DecimalText.h"
#include "engine/run/PositionDraw.h"
#include "engine/system/PlainFile.h"
#include "engine/system/SceneTextRules.h"
#include "engine/system/Utf8AndBlanks.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fnmatch.h>

namespace scatterwright {

namespace {

std::optional<RunError> CheckFloor(const ReplicationSettings& settings, const PlacementOptions& placement)
{
    const bool upright = StaysUpright(settings.RandomObjectRotation, placement.turn);
    const std::string up(1, settings.Up.letter());
    if (placement.onFloor && !upright)
        return FieldRunError(RunField::OnFloor, RunProblem::FloorNeedsUpright, up);
    if (placement.standsOnObject() && !upright)
        return FieldRunError(RunField::StandOn,
                             placement.overEverySide ? RunProblem::CoverNeedsTurnY : RunProblem::FloorNeedsUpright, up);
    return std::nullopt;
}

// A lean tips copies from upright after their turn about the up axis, and
// turns about the others would leave no upright to lean from.
std::optional<RunError> CheckLean(const ReplicationSettings& settings, const PlacementOptions& placement)
{
    if (settings.Variety.lean > 0 && settings.RandomObjectRotation && !placement.turn.yAlone())
        return FieldRunError(RunField::Lean, RunProblem::LeanNeedsUpright, std::string(1, settings.Up.letter()));
    return std::nullopt;
}

// The rows random colours are drawn from: the palette's, every one of whose
// patterns must match a colour of the catalogue.
std::variant<ColorTable, RunError> PaletteForRun(const ReplicationSettings& settings, const ColorTable& colors)
{
    if (!settings.RandomObjectColors || settings.Variety.colors.empty())
        return colors;
    if (auto pattern = PatternMatchingNothing(colors, settings.Variety.colors))
        return FieldRunError(RunField::Colors, RunProblem::MatchesNoColor, *pattern);
    return PaletteOf(colors, settings.Variety.colors);
}

std::variant<std::optional<DensityMap>, RunError> ReadDensityMap(const PlacementOptions& placement)
{
    if (placement.densityMap.empty())
        return std::optional<DensityMap>();
    auto read = DensityMap::Read(placement.densityMap);
    if (auto* refused = std::get_if<std::string>(&read))
        return FileRunError(RunField::DensityMap, placement.densityMap, *refused);
    return std::optional<DensityMap>(std::get<DensityMap>(std::move(read)));
}

// The scene file's text; a missing file holds none.
bool ReadSceneText(const std::string& path, std::string& text)
{
    const PlainFile file = PlainFile::Open(path, O_RDONLY);
    if (!file.isOpen())
        return file.openError() == ENOENT;
    return ReadAll(file.descriptor(), text) == 0;
}

// The copies the scene file already holds, for a run appended to it that keeps
// apart. A copy farther out than any scene reaches (a translate of 1e308) is
// left out, counted in leftOut: no distance can be kept from it in numbers.
std::vector<StandingCopy> CopiesThere(const ReplicationSettings& settings, bool keepsApart, std::size_t& leftOut)
{
    std::string scene;
    leftOut = 0;
    // A scene file that cannot be read is refused by the run itself, naming it.
    if (settings.CreateMode || !keepsApart || !ReadSceneText(settings.SelectedFile, scene))
        return {};
    std::vector<StandingCopy> copies = StandingCopies(scene);
    leftOut = std::erase_if(copies, [](const StandingCopy& copy) {
        const auto within = [](double value) { return std::fabs(value) <= kLargestSceneNumber; };
        return !within(copy.position.x) || !within(copy.position.y) || !within(copy.position.z) || !within(copy.scale);
    });
    return copies;
}

// The line after the placement comment that says which earlier copies were not kept apart from.
std::string LeftOutLine(std::size_t leftOut)
{
    if (leftOut == 0)
        return "";
    return "\r\n// Not kept apart from " + std::to_string(leftOut) + (leftOut == 1 ? " earlier copy" : " earlier copies")
           + " of the scene more than 1000000000 from its origin";
}

// The object the run's keep-apart distance is given for: the first of the mix, or the one object.
std::string ReferenceObject(const ReplicationSettings& settings)
{
    return settings.Variety.mix.empty() ? settings.ObjectName : settings.Variety.mix.front().object;
}

PovrayQuestions Questions(const ReplicationSettings& settings, const PlacementOptions& placement, bool measureApart,
                          const std::vector<StandingCopy>& standing)
{
    PovrayQuestions questions;
    const bool leansOnGround = settings.Variety.lean > 0 && (placement.onFloor || placement.standsOnObject());
    for (const MixEntry& entry : settings.Variety.mix)
        questions.measure.push_back(entry.object);
    // A camera that sees every copy whole needs each one's box.
    if (questions.measure.empty()
        && (placement.onFloor || placement.standsOnObject() || measureApart || leansOnGround || placement.view.frame
            || placement.view.inViewMargin))
        questions.measure.push_back(settings.ObjectName);
    // The copies of an earlier run's mix count by their own objects' sizes
    // against that run's first, and this run's by its own.
    const auto measure = [&questions](const std::string& name) {
        if (std::find(questions.measure.begin(), questions.measure.end(), name) == questions.measure.end())
            questions.measure.push_back(name);
    };
    for (const StandingCopy& copy : standing)
        if (!copy.firstOfMix.empty()) {
            measure(ReferenceObject(settings));
            measure(copy.firstOfMix);
            measure(copy.object);
        }
    questions.surfacePoints = leansOnGround;
    questions.standOn = placement.on;
    questions.avoid = placement.avoid;
    return questions;
}

// The field a run's measuring is refused in.
RunField MeasuringField(const ReplicationSettings& settings, const PlacementOptions& placement, bool measureApart)
{
    if (!settings.Variety.mix.empty())
        return RunField::MixObject;
    if (placement.onFloor)
        return RunField::OnFloor;
    if (placement.standsOnObject())
        return RunField::StandOn;
    if (measureApart)
        return RunField::KeepApart;
    if (placement.view.inViewMargin)
        return RunField::InViewMargin;
    return placement.view.frame ? RunField::Frame : RunField::OnFloor;
}

// The objects measured before placing. The object to replicate alone, with no
// surface points, comes from the window's measurements when it has them; for
// copies standing on an object it is measured in the same start of POV-Ray as
// the first traces instead.
std::variant<MeasuredObjects, RunError> MeasureBeforePlacing(const RunRequest& request,
                                                             const PovrayQuestions& questions,
                                                             const CancelToken* cancel)
{
    const ReplicationSettings& settings = request.settings;
    const PlacementOptions& placement = request.placement;
    const RunField field = MeasuringField(settings, placement, request.measureApart);
    MeasuredObjects objects;
    const bool objectAlone =
        questions.measure == std::vector<std::string>{settings.ObjectName} && !questions.surfacePoints;
    if (questions.measure.empty() || (objectAlone && placement.standsOnObject() && !request.measureApart))
        return objects;
    if (objectAlone) {
        const MeasureRequest measuring = MeasureRequestFor(settings, request.paths);
        MeasureTools tools;
        tools.povray = request.paths.povray;
        tools.cancel = cancel;
        tools.cacheFolder = request.paths.cacheFolder;
        const Measurement measured = request.measureCache ? request.measureCache->measure(measuring, tools)
                                                          : MeasureStandingCached(measuring, tools);
        if (const auto* failure = std::get_if<MeasureFailure>(&measured))
            return MeasuringRefusal(*failure, field);
        objects.add(MeasuredObject(settings.ObjectName, std::get<ObjectExtent>(measured)));
        return objects;
    }
    auto each = MeasureObjects(settings, request.paths, cancel, questions.measure, questions.surfacePoints, field);
    if (auto* refusal = std::get_if<RunError>(&each))
        return *refusal;
    for (MeasuredObject& object : std::get<std::vector<MeasuredObject>>(each))
        objects.add(std::move(object));
    return objects;
}

// Limits closer together than the position decimals can tell apart, such as
// 0.25 and 0.26 with one decimal, leave no position to draw.
std::optional<RunError> RefuseAreaWithoutPlaces(const ReplicationSettings& settings)
{
    const struct {
        RunField lowerField;
        double lower;
        std::int16_t upper;
        double upperExact;
    } limits[] = {{RunField::AreaX1, settings.AreaX1, settings.AreaX2, settings.AreaX2Exact},
                  {RunField::AreaY1, settings.AreaY1, settings.AreaY2, settings.AreaY2Exact},
                  {RunField::AreaZ1, settings.AreaZ1, settings.AreaZ2, settings.AreaZ2Exact}};
    for (const auto& limit : limits)
        if (!PositionDraw(limit.lower, limit.upper, limit.upperExact, settings.PositionDecimals).hasPlaces())
            return FieldRunError(limit.lowerField, RunProblem::NoPositionWithDecimals, ShortestDecimal(limit.lower),
                                 ShortestDecimal(limit.upperExact));
    return std::nullopt;
}

// The textures the copies are drawn from: each name given, which the scene
// text before the copies must declare as a texture, and for each pattern every
// texture declared there that it matches, with the pattern's weight. A colour
// that names one, which POV-Ray would refuse in the pigment, is refused too.
std::variant<std::vector<MixEntry>, RunError> TexturesForRun(const ReplicationSettings& settings, const RunPaths& paths)
{
    std::vector<MixEntry> textures;
    const std::string colour(TrimBlanks(settings.ObjectColor));
    const bool colourMayBeTexture = !settings.RandomObjectColors && IsPovIdentifier(colour);
    if (settings.Variety.textures.empty() && !colourMayBeTexture)
        return textures;
    const std::set<std::string> declared = DeclaredTextures(MeasureRequestFor(settings, paths).scene());
    if (colourMayBeTexture && declared.contains(colour))
        return FieldRunError(RunField::ObjectColor, RunProblem::ColorIsTexture, colour);
    for (const MixEntry& given : settings.Variety.textures) {
        if (!IsTexturePattern(given.object)) {
            if (!declared.contains(given.object))
                return FieldRunError(RunField::Textures, RunProblem::NotADeclaredTexture, given.object);
            textures.push_back(given);
            continue;
        }
        const std::size_t before = textures.size();
        for (const std::string& name : declared)
            if (fnmatch(given.object.c_str(), name.c_str(), 0) == 0)
                textures.push_back({name, given.weight});
        if (textures.size() == before)
            return FieldRunError(RunField::Textures, RunProblem::MatchesNoTexture, given.object);
    }
    return textures;
}

// What the copies are drawn with, kept by the plan's drawer, which may outlive the request.
struct PlanDraws {
    ReplicationSettings settings;
    ColorTable colors;
    TurnAxes turn;
    std::optional<SeededSource> seeded;
    std::optional<ClockReseededSource> clock;
    RandomSource* source = nullptr;
};

}  // namespace

PovrayQuestions QuestionsFor(const ReplicationSettings& settings, const PlacementOptions& placement, bool measureApart)
{
    std::size_t leftOut = 0;
    return Questions(settings, placement, measureApart,
                     CopiesThere(settings, placement.keepsApart() || measureApart, leftOut));
}

std::variant<CopyPlan, RunError> PlanCopies(const RunRequest& sceneRequest, const CancelToken* cancel)
{
    // Everything is planned in the placement's frame, where up is y; the
    // placement comment records the options as the scene's frame gives them.
    const UpAxis up = sceneRequest.placement.up;
    RunRequest request = sceneRequest;
    if (auto refusal = SettingsInPlacementFrame(sceneRequest.settings, up, request.settings))
        return *refusal;
    request.placement.turn = up.toPlacement(sceneRequest.placement.turn);
    const ReplicationSettings& settings = request.settings;
    if (auto refusal = RefuseMissingInput(settings, request.colors, request.paths))
        return *refusal;
    if (auto refusal = CheckFloor(settings, request.placement))
        return *refusal;
    if (auto refusal = CheckLean(settings, request.placement))
        return *refusal;
    auto palette = PaletteForRun(settings, request.colors);
    if (auto* refusal = std::get_if<RunError>(&palette))
        return *refusal;
    auto density = ReadDensityMap(request.placement);
    if (auto* refusal = std::get_if<RunError>(&density))
        return *refusal;
    const std::optional<DensityMap>& densityMap = std::get<std::optional<DensityMap>>(density);
    const ViewOptions& view = request.placement.view;
    if (view.frame && !settings.CreateMode)
        return FieldRunError(RunField::Frame, RunProblem::CreateModeOnly, "");
    std::optional<SceneCamera> camera;
    if (view.usesCamera()) {
        const RunField asking = view.frame          ? RunField::Frame
                                : view.inViewMargin ? RunField::InViewMargin
                                                    : RunField::ThinNear;
        auto found = CameraForRun(settings, view, request.paths, asking);
        if (auto* refusal = std::get_if<RunError>(&found))
            return *refusal;
        camera = std::get<std::optional<SceneCamera>>(std::move(found));
    }
    // A scene without a camera is rendered with POV-Ray's default one.
    const CameraRays rays = camera ? camera->rays : RaysInPlacementFrame(CameraRays{}, up);
    if (view.inViewMargin && !CameraView(rays, *view.inViewMargin).seesPart(AreaBox(settings))) {
        const std::string which = view.camera   ? "the camera given"
                                  : camera      ? "the camera of " + InDoubleQuotes(settings.CreateMode
                                                                                        ? request.paths.basicScene
                                                                                        : settings.SelectedFile)
                                                : std::string("POV-Ray's default camera, as the scene has none,");
        return FieldRunError(RunField::InViewMargin, RunProblem::SeesNoArea, "", which);
    }

    std::size_t leftOut = 0;
    std::vector<StandingCopy> standing =
        CopiesThere(settings, request.placement.keepsApart() || request.measureApart, leftOut);
    CopiesInPlacementFrame(standing, up);
    const PovrayQuestions questions = Questions(settings, request.placement, request.measureApart, standing);
    // Copies standing on an object, and copies kept away from objects in the
    // box, start POV-Ray to ask about their places: the objects are measured
    // in that start, so that the run starts POV-Ray once. Copies on the floor
    // need their heights, and so their objects, before their places are asked about.
    // Copies kept in view are judged by their boxes as they are drawn, and so need them first too.
    const bool measureAlong =
        !questions.measure.empty()
        && (request.placement.standsOnObject()
            || (!request.placement.avoid.empty() && !request.placement.onFloor
                && !request.placement.view.inViewMargin));
    auto measured = measureAlong ? MeasuredObjects() : MeasureBeforePlacing(request, questions, cancel);
    if (auto* refusal = std::get_if<RunError>(&measured))
        return *refusal;
    MeasuredObjects& objects = std::get<MeasuredObjects>(measured);

    PlacementOptions placement = request.placement;
    // Copies without random rotation stand as upright as copies turned about
    // Y alone. Leaning copies and copies turned to their surface are kept by
    // how far each one reaches out, so the distance is the upright one.
    if (request.measureApart && !measureAlong)
        placement.apart = MeasuredApartDistance(objects.find(ReferenceObject(settings))->extent,
                                                StaysUpright(settings.RandomObjectRotation, placement.turn));

    auto draws = std::make_shared<PlanDraws>();
    draws->settings = settings;
    draws->settings.PositionDecimals = placement.positionDecimals;
    // The limits are named as the scene's frame has them.
    ReplicationSettings sceneArea = sceneRequest.settings;
    sceneArea.PositionDecimals = placement.positionDecimals;
    if (auto refusal = RefuseAreaWithoutPlaces(sceneArea))
        return *refusal;
    auto textures = TexturesForRun(settings, request.paths);
    if (auto* refusal = std::get_if<RunError>(&textures))
        return *refusal;
    draws->settings.Textures = std::get<std::vector<MixEntry>>(std::move(textures));
    draws->colors = std::get<ColorTable>(std::move(palette));
    draws->turn = placement.turn;
    if (placement.seed)
        draws->seeded.emplace(*placement.seed);
    else if (!request.source)
        draws->clock.emplace();
    draws->source = draws->seeded  ? static_cast<RandomSource*>(&*draws->seeded)
                    : draws->clock ? static_cast<RandomSource*>(&*draws->clock)
                                   : request.source;

    PlacementOptions recorded = sceneRequest.placement;
    recorded.apart = placement.apart;
    CopyPlan plan;
    plan.settings = settings;
    plan.paths = request.paths;
    plan.written.comment = PlacementComment(recorded, VarietyRecord(settings.Variety));
    plan.apart = placement.apart;
    // Nothing needs to see every copy first (a camera that frames them comes
    // before the first, clusters' centres before any copy): each is drawn as it is written.
    if (!placement.keepsApart() && !placement.onFloor && !placement.standsOnObject() && !densityMap
        && placement.avoid.empty() && !view.usesCamera() && !placement.clusters.gathers()) {
        plan.drawCopy = [draws](std::int16_t) {
            PlacedCopy copy;
            copy.values = DrawCopy(*draws->source, draws->settings, draws->colors);
            copy.pose = CopyPose::Of(copy.values, draws->settings, draws->turn);
            return copy;
        };
        return plan;
    }
    std::vector<LeftOut> notFitted;
    PlacerInputs inputs{draws->settings,     draws->colors, placement, *draws->source,
                        request.paths,       cancel,        objects,   ReferenceObject(settings),
                        std::move(standing), densityMap,    notFitted};
    if (measureAlong) {
        inputs.measureAlong.emplace(questions.measure, questions.surfacePoints,
                                    MeasuringField(settings, request.placement, request.measureApart));
        inputs.measureApart = request.measureApart;
    }
    if (view.usesCamera())
        inputs.camera = rays;
    auto placed = PlaceEveryCopy(inputs);
    if (auto* refusal = std::get_if<RunError>(&placed))
        return *refusal;
    // The distance may have been measured along with the first places.
    recorded.apart = placement.apart;
    plan.written.comment = PlacementComment(recorded, VarietyRecord(settings.Variety)) + LeftOutLine(leftOut);
    plan.apart = placement.apart;
    auto copies = std::make_shared<const std::vector<PlacedCopy>>(std::get<std::vector<PlacedCopy>>(std::move(placed)));
    if (!notFitted.empty()) {
        const std::string line =
            ShortfallLine(copies->size(), static_cast<std::size_t>(settings.Replications), notFitted);
        // A run with no copy to write refuses as it would without as many as fit.
        if (copies->empty())
            return FieldRunError(RunField::Replications, RunProblem::CopiesDoNotFit, "0",
                                 "None of the " + std::to_string(settings.Replications)
                                     + " copies found a place: " + line.substr(line.find(": ") + 2));
        plan.settings.Replications = static_cast<std::int16_t>(copies->size());
        plan.shortfall = line;
    }
    if (view.frame)
        plan.written.camera =
            FramingCameraLines(settings, camera, FramedBalls(*copies, objects, settings.ObjectName), view.aspect);
    // The copies name their objects and colours in what the draws keep.
    plan.drawCopy = [draws, copies](std::int16_t i) { return (*copies)[static_cast<std::size_t>(i - 1)]; };
    return plan;
}

std::optional<RunError> WriteCopies(const CopyPlan& plan, RunObserver& observer)
{
    return WriteScene(plan.settings, plan.written, plan.drawCopy, observer, plan.paths);
}

std::optional<RunError> RunReplication(const RunRequest& request, RunObserver& observer)
{
    auto plan = PlanCopies(request, request.paths.cancel);
    if (auto* refusal = std::get_if<RunError>(&plan))
        return *refusal;
    return WriteCopies(std::get<CopyPlan>(plan), observer);
}

}  // namespace scatterwright
