#include "engine/povray/MeasureCache.h"

#include "engine/povray/IncludeSearch.h"
#include "engine/povray/IncludedFiles.h"
#include "engine/povray/ObjectSurface.h"
#include "engine/povray/PovrayCommand.h"
#include "engine/system/ChunkedCopy.h"
#include "engine/system/DiskCache.h"
#include "engine/system/Fnv1a.h"
#include "engine/system/PlainFile.h"

#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <string_view>

namespace scatterwright {

namespace {

// Where the probe finds the include file: the scene's folder, then POV-Ray's include folder.
std::string FoundInclude(const MeasureRequest& request)
{
    namespace fs = std::filesystem;
    const fs::path name(request.includeFileName);
    if (name.is_absolute())
        return name.string();
    std::error_code error;
    const fs::path beside = fs::path(request.scene().searchFolder()) / name;
    if (fs::exists(beside, error))
        return beside.string();
    if (const auto standard = PovrayIncludeFolder(); standard && fs::exists(fs::path(*standard) / name, error))
        return (fs::path(*standard) / name).string();
    return beside.string();
}

// The file's stamp, with the names it includes added to included.
FileStamp StampFileAndIncludes(const std::string& path, std::vector<std::string>& included)
{
    FileStamp stamp;
    stamp.path = path;
    const PlainFile file = PlainFile::Open(path, O_RDONLY);
    if (!file.isOpen())
        return stamp;
    Fnv1a hash;
    IncludedNames names;
    if (CopyInChunks(file.descriptor(),
                     [&hash, &names](std::string_view piece) {
                         hash.take(piece);
                         names.take(piece);
                         return true;
                     })
        != 0)
        return stamp;
    for (std::string& name : names.finish())
        included.push_back(std::move(name));
    stamp.present = true;
    stamp.size = static_cast<std::int64_t>(file.status().st_size);
    stamp.modifiedNanoseconds =
        static_cast<std::int64_t>(file.status().st_mtim.tv_sec) * 1000000000 + file.status().st_mtim.tv_nsec;
    stamp.hash = hash.value();
    return stamp;
}

// Stamps path and every file it includes in turn, as the include search finds
// them for a scene in sceneFolder, each once however often it is included.
void StampWithIncludes(const std::string& path, const std::string& sceneFolder, std::vector<FileStamp>& stamps)
{
    WalkIncludedFiles(path, sceneFolder, [&stamps](const std::string& file) {
        std::vector<std::string> included;
        stamps.push_back(StampFileAndIncludes(file, included));
        return included;
    });
}

// The version of what a kept measurement holds and how it was measured;
// another version's entries are measured again.
constexpr std::string_view kMeasureEntryVersion = "standing 1";

// What a measurement depends on, as the key of its entry on disk: the
// request, the files' contents (a file saved unchanged keeps its entry),
// POV-Ray's program and the questions the probe asks.
std::string DiskKeyOf(const MeasureStamp& stamp, const MeasureTools& tools)
{
    std::string key;
    AddKeyField(key, "measure", kMeasureEntryVersion);
    const MeasureRequest& request = stamp.request;
    AddKeyField(key, "object", request.objectName);
    AddKeyField(key, "mode", request.createMode ? "create" : "append");
    AddKeyField(key, "scene", request.sceneFile);
    AddKeyField(key, "include", request.includeFileName);
    AddKeyField(key, "basic", request.basicScene);
    // Measured turned so that its up is y, the object has another box.
    if (request.up.z)
        AddKeyField(key, "up", "z");
    AddKeyField(key, "povray", ProgramStamp(tools.povray));
    Fnv1a questions;
    questions.take(ExtentQuestion(request.objectName).sdl);
    questions.take(LowestPointQuestion(request.objectName, {{0, 1, 0}, {0, -1, 0}}).sdl);
    AddKeyField(key, "questions", std::to_string(questions.value()));
    for (const FileStamp& file : stamp.files)
        AddKeyField(key, "file",
                    file.present ? std::to_string(file.size) + ' ' + std::to_string(file.hash) + ' ' + file.path
                                 : "missing " + file.path);
    return key;
}

// The six numbers of the extent, each written as the shortest text that reads back as the same double.
std::string ExtentText(const ObjectExtent& extent)
{
    std::string text;
    for (const double value : {extent.lowest.x, extent.lowest.y, extent.lowest.z, extent.highest.x, extent.highest.y,
                               extent.highest.z}) {
        char digits[32];
        const auto written = std::to_chars(digits, digits + sizeof digits, value);
        text.append(digits, written.ptr);
        text += ' ';
    }
    return text;
}

std::optional<ObjectExtent> ExtentOf(std::string_view text)
{
    double values[6];
    for (double& value : values) {
        const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
        // POV-Ray's extents are finite: anything else is no measurement.
        if (read.ec != std::errc{} || read.ptr == text.data() + text.size() || *read.ptr != ' '
            || !std::isfinite(value))
            return std::nullopt;
        text.remove_prefix(static_cast<std::size_t>(read.ptr - text.data()) + 1);
    }
    if (!text.empty())
        return std::nullopt;
    return ObjectExtent{{values[0], values[1], values[2]}, {values[3], values[4], values[5]}};
}

Measurement MeasureThroughDisk(const MeasureRequest& request, const MeasureStamp& stamp, const MeasureTools& tools)
{
    if (tools.cacheFolder.empty())
        return MeasureStanding(request, tools);
    const DiskCache cache(tools.cacheFolder);
    const std::string key = DiskKeyOf(stamp, tools);
    if (const auto kept = cache.find(key))
        if (const auto extent = ExtentOf(*kept))
            return *extent;
    Measurement measured = MeasureStanding(request, tools);
    if (const auto* extent = std::get_if<ObjectExtent>(&measured))
        cache.keep(key, ExtentText(*extent));
    return measured;
}

}  // namespace

Measurement MeasureStandingCached(const MeasureRequest& request, const MeasureTools& tools)
{
    return MeasureThroughDisk(request, tools.cacheFolder.empty() ? MeasureStamp{} : StampOf(request), tools);
}

MeasureStamp StampOf(const MeasureRequest& request)
{
    MeasureStamp stamp{request, {}};
    // A new scene's name matters only by the folder its includes are found in;
    // an appended scene's head is its own text, not Basic.dat.
    const std::string sceneFolder = request.scene().searchFolder();
    if (request.createMode)
        stamp.request.sceneFile = sceneFolder;
    else
        stamp.request.basicScene.clear();
    StampWithIncludes(request.createMode ? request.basicScene : request.sceneFile, sceneFolder, stamp.files);
    if (request.createMode && !request.includeFileName.empty())
        StampWithIncludes(FoundInclude(request), sceneFolder, stamp.files);
    return stamp;
}

Measurement MeasureCache::measure(const MeasureRequest& request, const MeasureTools& tools)
{
    MeasureStamp stamp = StampOf(request);
    {
        const std::lock_guard lock(m_mutex);
        if (m_stamp == stamp)
            return m_extent;
    }
    // Measured as copies stand: its real lowest and highest points, inside its bounding box.
    Measurement measured = MeasureThroughDisk(request, stamp, tools);
    if (const auto* extent = std::get_if<ObjectExtent>(&measured)) {
        const std::lock_guard lock(m_mutex);
        m_stamp = std::move(stamp);
        m_extent = *extent;
    }
    return measured;
}

void MeasureCache::forget()
{
    const std::lock_guard lock(m_mutex);
    m_stamp.reset();
}

}  // namespace scatterwright
