#include "app/BatchRun.h"

#include "engine/ColorCatalogue.h"
#include "engine/ReplicationRun.h"
#include "engine/ReplicationSettings.h"

#include <QDir>

#include <filesystem>
#include <system_error>

namespace scatterwright {

namespace {

// A batch run cannot ask whether to delete the file, as the window does before
// a Create run, and a second scene behind the first would be no scene at all.
std::optional<std::string> NewSceneIsFree(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error)))
        return std::nullopt;
    return "--create \"" + path + "\": the file already exists. Delete it first, or add to it with --append.";
}

}  // namespace

std::string OptionName(RunField field, bool createMode)
{
    switch (field) {
    case RunField::SelectedFile:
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
    case RunField::TurnAbout: return "--turn";
    case RunField::KeepApart: return "--apart";
    case RunField::OnFloor: return "--on-floor";
    }
    return {};
}

std::string NamingOptions(const RunError& error, bool createMode)
{
    return Describe(error, [createMode](RunField field) { return OptionName(field, createMode); });
}

std::optional<std::string> RunBatch(const BatchRequest& request, const std::string& listerPath)
{
    ReplicationSettings settings;
    if (const auto invalid = ReadSettings(request.form, settings))
        return NamingOptions(*invalid, request.form.CreateMode);
    if (settings.CreateMode)
        if (auto taken = NewSceneIsFree(settings.SelectedFile))
            return taken;
    // A run with one colour for every copy draws nothing from the catalogue.
    ColorTable colors;
    if (settings.RandomObjectColors) {
        // The full path tells a user who ran the program in the wrong folder where it looked.
        const std::string catalogue =
            QDir::current().absoluteFilePath(QString::fromStdString(request.catalogue)).toStdString();
        LoadedCatalogue loaded = LoadColorCatalogue(listerPath, catalogue);
        if (!loaded.error)
            loaded.error = RefuseUnusableColorNames(loaded.table, catalogue);
        if (loaded.error)
            return loaded.error;
        colors = std::move(loaded.table);
    }
    ClockReseededSource source;
    RunObserver quiet;
    if (const auto failure = RunReplication(settings, colors, source, quiet, RunPaths{request.basicScene}))
        return NamingOptions(*failure, settings.CreateMode);
    return std::nullopt;
}

}  // namespace scatterwright
