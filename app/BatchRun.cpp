#include "app/BatchRun.h"

#include "engine/system/ChildProcess.h"

#include "engine/placement/CopyPlan.h"
#include "engine/catalogue/ColorCatalogue.h"
#include "engine/povray/ObjectMeasure.h"
#include "engine/povray/IncludeSearch.h"
#include "engine/povray/PovrayCommand.h"
#include "engine/povray/ObjectSurface.h"
#include "engine/placement/PlacementOptions.h"
#include "engine/recipe/Recipe.h"
#include "engine/run/ReplicationRun.h"
#include "engine/run/ReplicationSettings.h"
#include "engine/system/DiskCache.h"

#include <filesystem>
#include <system_error>

namespace scatterwright {

namespace {

// A batch run cannot ask whether to delete the file, as the window does before
// a Create run, and a second scene behind the first would be no scene at all.
std::optional<std::string> NewSceneIsFree(const std::string& path, bool replace)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    if (!std::filesystem::exists(status))
        return std::nullopt;
    if (std::filesystem::is_directory(status))
        return "--create \"" + path + "\" is a folder: give the name of the scene file to write, such as \""
               + (std::filesystem::path(path) / "scene.pov").string() + "\".";
    if (replace)
        return std::nullopt;
    return "--create \"" + path
           + "\": the file already exists. Delete it first, replace it with --replace, or add to it with --append.";
}

// The window takes any include file, and the user may yet write it; a script
// is told at once, before POV-Ray would stop on the scene's include line.
std::optional<std::string> IncludeFileIsFound(const ReplicationSettings& settings)
{
    if (!settings.CreateMode || settings.IncludeFileName.empty())
        return std::nullopt;
    if (FindIncludeFile(settings.IncludeFileName, SceneFolderOf(settings.SelectedFile)))
        return std::nullopt;
    std::string folders = "the scene's folder";
    if (const auto standard = PovrayIncludeFolder())
        folders += " or in POV-Ray's include folder \"" + *standard + "\"";
    return "--include \"" + settings.IncludeFileName + "\": there is no such file in " + folders + ".";
}

// The letters of --turn as the placement window's three check boxes.
std::optional<std::string> ReadTurnLetters(const std::string& letters, TurnAxes& turn)
{
    const auto axes = ParseTurnLetters(letters);
    if (!axes)
        return "--turn \"" + letters + "\": the axes are letters from x, y and z.";
    turn = *axes;
    return std::nullopt;
}

// Each field named by its option, and what to give on the command line instead.
FieldNamer OptionNamer(const std::function<std::string(RunField)>& name)
{
    FieldNamer namer(name);
    namer.remedy = [name](const RunError& error) -> std::string {
        switch (error.problem) {
        case RunProblem::NoAxis: return "give letters from x, y and z";
        case RunProblem::FloorNeedsTurnY:
        case RunProblem::FloorNeedsUpright:
        case RunProblem::CoverNeedsTurnY:
            return "add " + name(RunField::TurnAbout) + " " + (error.text == "z" ? "z" : "y") + ", or leave out "
                   + name(error.field);
        default: return {};
        }
    };
    return namer;
}

// The options named as this command line gave them: --tilt or --lean, and
// --over for the object covered, which the engine knows as the one stood on.
FieldNamer TypedNamer(const BatchRequest& request)
{
    const bool covers = request.placement.onObject && request.placement.overEverySide;
    return OptionNamer([createMode = request.form.CreateMode, lean = request.leanOption, covers](RunField field) {
        if (covers && (field == RunField::StandOn || field == RunField::StandOnName))
            return std::string("--over");
        return field == RunField::Lean ? lean : OptionName(field, createMode);
    });
}

std::optional<std::string> ReadPlacementOptions(const BatchRequest& request, PlacementForm& form,
                                                PlacementOptions& placement)
{
    form = request.placement;
    if (request.turnLetters)
        if (auto refused = ReadTurnLetters(*request.turnLetters, form.turn))
            return refused;
    if (const auto refused = ReadPlacement(form, placement, request.form.RandomObjectRotation))
        return Describe(*refused, TypedNamer(request));
    return std::nullopt;
}

std::optional<std::string> SaveRunRecipe(const BatchRequest& request, const PlacementForm& placement)
{
    Recipe recipe;
    recipe.form = request.form;
    recipe.placement = placement;
    recipe.variety = request.variety;
    recipe.measureApart = request.measureApart;
    recipe.replace = request.replace;
    if (auto failed = SaveRecipe(recipe, request.saveRecipe, {{"the basic scene text", request.basicScene},
                                                             {"the colour catalogue", request.catalogue},
                                                             {"the recipe read", request.recipe}}))
        return "--save-recipe " + failed->message;
    return std::nullopt;
}

// The catalogue through the same reader and checks as the window's start-up.
std::optional<std::string> ReadCatalogue(const std::string& lister, ColorTable& colors, const RunPaths& paths)
{
    LoadedCatalogue loaded = LoadUsableColorCatalogue(lister, paths.catalogue, paths.cacheFolder);
    if (!loaded.error)
        colors = std::move(loaded.table);
    return loaded.error;
}

// Standard error gets the message on one line; the window's box shows the
// same text on two where it quotes POV-Ray's own line.
std::string OnOneLine(const std::string& message)
{
    std::string line;
    line.reserve(message.size());
    for (std::size_t at = 0; at < message.size(); ++at) {
        if (message[at] != '\n') {
            line += message[at];
            continue;
        }
        line += ' ';
        while (at + 1 < message.size() && (message[at + 1] == '\r' || message[at + 1] == '\n'))
            ++at;
    }
    return line;
}

// Stops the run at its next copy once the token is cancelled.
class StopWhenCancelled final : public RunObserver {
public:
    explicit StopWhenCancelled(const CancelToken* stop) : m_stop(stop) {}
    bool cancelled() override { return m_stop && m_stop->IsCancelled(); }

private:
    const CancelToken* m_stop;
};

std::optional<std::string> Batch(const BatchRequest& request, const ProgramPaths& programs, const CancelToken* stop,
                                 std::string& shortfall)
{
    VarietyOptions variety;
    if (const auto invalid = ReadVariety(request.variety, variety))
        return Describe(*invalid, TypedNamer(request));
    PlacementForm placementForm;
    PlacementOptions placement;
    if (auto refused = ReadPlacementOptions(request, placementForm, placement))
        return refused;
    if (const auto loose = CheckStrictNumbers(request.form, request.numbersGiven, variety, placement.positionDecimals))
        return Describe(*loose, TypedNamer(request));
    ReplicationSettings settings;
    if (auto invalid = ReadSettings(request.form, variety, settings)) {
        // With --mix the object replicated is the mix's first, as the user typed it there.
        if (!request.variety.mix.empty() && invalid->field == RunField::ObjectName)
            invalid->field = RunField::MixObject;
        return Describe(*invalid, TypedNamer(request));
    }
    if (settings.CreateMode)
        if (auto taken = NewSceneIsFree(settings.SelectedFile, request.replace))
            return taken;
    if (auto missing = IncludeFileIsFound(settings))
        return missing;
    RunPaths paths;
    paths.basicScene = request.basicScene;
    paths.povray = programs.povray;
    paths.catalogue = request.catalogue;
    paths.cancel = stop;
    // A second scene behind the first would be no scene at all, and a batch run cannot ask.
    paths.onlyNewScene = true;
    paths.replaceScene = request.replace;
    if (!request.noCache)
        paths.cacheFolder = UserCacheFolder();
    // A run with one colour for every copy draws nothing from the catalogue.
    ColorTable colors;
    if (settings.RandomObjectColors)
        if (auto failure = ReadCatalogue(programs.lister, colors, paths))
            return failure;
    if (const auto missing = RefuseMissingInput(settings, colors, paths))
        return Describe(*missing, TypedNamer(request));
    if (!request.saveRecipe.empty())
        if (auto failure = SaveRunRecipe(request, placementForm))
            return failure;
    RunRequest run(settings, placement, std::move(colors), paths);
    run.measureApart = request.measureApart;
    const auto refused = [&](const RunError& failure) {
        FieldNamer namer = TypedNamer(request);
        // --apart auto measures the object, and says so.
        if (request.measureApart)
            namer.name = [typed = namer.name](RunField field) {
                return field == RunField::KeepApart ? std::string("--apart auto") : typed(field);
            };
        return DescribeRun(failure, namer);
    };
    // A dry run plans every copy as the run would, POV-Ray's answers and the
    // density map included, and writes none.
    if (request.dryRun) {
        const auto planned = PlanCopies(run, stop);
        if (const auto* failure = std::get_if<RunError>(&planned))
            return refused(*failure);
        return std::nullopt;
    }
    StopWhenCancelled observer(stop);
    auto plan = PlanCopies(run, stop);
    if (const auto* failure = std::get_if<RunError>(&plan))
        return refused(*failure);
    if (const auto failure = WriteCopies(std::get<CopyPlan>(plan), observer))
        return refused(*failure);
    shortfall = std::get<CopyPlan>(plan).shortfall;
    return std::nullopt;
}

}  // namespace

std::string OptionName(RunField field, bool createMode)
{
    switch (field) {
    case RunField::SceneFileName:
    case RunField::SceneFile: return createMode ? "--create" : "--append";
    case RunField::IncludeFileName: return "--include";
    case RunField::ObjectName: return "--object";
    case RunField::ObjectColor: return "--color";
    case RunField::Replications: return "--copies";
    case RunField::MinObjectSize: return "--sizes MIN";
    case RunField::MaxObjectSize: return "--sizes MAX";
    case RunField::AreaX1: return "--area X1";
    case RunField::AreaX2: return "--area X2";
    case RunField::AreaY1: return "--area Y1";
    case RunField::AreaY2: return "--area Y2";
    case RunField::AreaZ1: return "--area Z1";
    case RunField::AreaZ2: return "--area Z2";
    case RunField::BasicScene: return "--basic";
    case RunField::Catalogue: return "--catalogue";
    case RunField::Texture: return "--texture";
    case RunField::TurnAbout: return "--turn";
    case RunField::KeepApart: return "--apart";
    case RunField::OnFloor: return "--on-floor";
    case RunField::DensityMap: return "--density";
    case RunField::SizeDecimals: return "--size-decimals";
    case RunField::StretchMin: return "--stretch MIN";
    case RunField::StretchMax: return "--stretch MAX";
    case RunField::Lean: return "--lean";
    case RunField::MixObject: return "--mix NAME";
    case RunField::MixWeight: return "--mix WEIGHT";
    case RunField::Colors: return "--colors";
    case RunField::StandOn: return "--on";
    case RunField::Avoid: return "--avoid";
    case RunField::Seed: return "--seed";
    case RunField::StandOnName: return "--on";
    case RunField::Align: return "--align";
    case RunField::MaxSlope: return "--max-slope";
    case RunField::HeightFrom:
    case RunField::HeightTo: return "--heights";
    case RunField::AvoidMargin: return "--avoid-margin";
    case RunField::ClusterCount: return "--clusters N";
    case RunField::ClusterRadius: return "--clusters RADIUS";
    case RunField::ClusterFalloff: return "--cluster-falloff";
    case RunField::Frame: return "--frame";
    case RunField::InViewMargin: return "--in-view";
    case RunField::ThinNear: return "--thin-with-distance NEAR";
    case RunField::ThinFar: return "--thin-with-distance FAR";
    case RunField::Camera: return "--camera";
    case RunField::Aspect: return "--aspect";
    case RunField::PositionDecimals: return "--position-decimals";
    case RunField::KeepTexture: return "--keep-texture";
    case RunField::Textures: return "--textures";
    case RunField::UpAxis: return "--up";
    }
    return {};
}

FieldNamer CommandLineNamer(bool createMode, const std::string& leanOption)
{
    return OptionNamer([createMode, leanOption](RunField field) {
        return field == RunField::Lean ? leanOption : OptionName(field, createMode);
    });
}

std::optional<std::string> RunBatch(const BatchRequest& request, const ProgramPaths& programs, const CancelToken* stop,
                                    std::string* shortfall)
{
    std::string fewer;
    if (auto failure = Batch(request, programs, stop, fewer))
        return OnOneLine(*std::move(failure));
    if (shortfall)
        *shortfall = OnOneLine(fewer);
    return std::nullopt;
}

}  // namespace scatterwright
