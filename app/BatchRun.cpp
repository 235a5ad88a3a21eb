#include "app/BatchRun.h"

#include "engine/ColorCatalogue.h"
#include "engine/ReplicationRun.h"
#include "engine/ReplicationSettings.h"

#include <QDir>

#include <filesystem>
#include <string_view>
#include <system_error>

namespace scatterwright {

namespace {

struct FieldOption {
    std::string_view field;   // the label the main window shows
    std::string_view option;  // the words that name it on the command line
};

constexpr FieldOption kFieldOptions[] = {
    {"Filename to Create", "--create"},      {"Filename to Append to", "--append"},
    {"# of Replications", "--copies"},       {"Minimum Size", "--sizes MIN"},
    {"Maximum Size", "--sizes MAX"},         {"Area Limits (Box) X", "--area X1"},
    {"Area Limits (Box) Y", "--area Y1"},    {"Area Limits (Box) Z", "--area Z1"},
    {"Area Limits (Box) To X", "--area X2"}, {"Area Limits (Box) To Y", "--area Y2"},
    {"Area Limits (Box) To Z", "--area Z2"},
};

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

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

std::string NamingOptions(const RunError& error)
{
    std::string message = error.message;
    for (const FieldOption& entry : kFieldOptions)
        ReplaceAll(message, "\"" + std::string(entry.field) + "\"", entry.option);
    return message;
}

std::optional<std::string> RunBatch(const BatchRequest& request, const std::string& listerPath)
{
    ReplicationSettings settings;
    if (const auto invalid = ReadSettings(request.form, settings))
        return NamingOptions(*invalid);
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
        if (loaded.error)
            return loaded.error;
        colors = std::move(loaded.table);
    }
    ClockReseededSource source;
    RunObserver quiet;
    if (const auto failure = RunReplication(settings, colors, source, quiet, RunPaths{request.basicScene}))
        return NamingOptions(*failure);
    return std::nullopt;
}

}  // namespace scatterwright
