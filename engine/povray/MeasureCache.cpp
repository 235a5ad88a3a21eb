#include "engine/povray/MeasureCache.h"

#include "engine/povray/IncludeSearch.h"
#include "engine/povray/ObjectSurface.h"
#include "engine/povray/PovrayCommand.h"
#include "engine/system/ChunkedCopy.h"
#include "engine/system/PlainFile.h"

#include <fcntl.h>
#include <filesystem>

namespace scatterwright {

namespace {

// FNV-1a: quick, and enough to tell an edited file from the one measured.
class Fnv1a final {
public:
    void take(std::string_view bytes)
    {
        for (const unsigned char c : bytes) {
            m_hash ^= c;
            m_hash *= 0x100000001B3ULL;
        }
    }
    std::uint64_t value() const { return m_hash; }

private:
    std::uint64_t m_hash = 0xCBF29CE484222325ULL;
};

// Where the probe finds the include file: the scene's folder, then POV-Ray's include folder.
std::string FoundInclude(const MeasureRequest& request)
{
    namespace fs = std::filesystem;
    const fs::path name(request.includeFileName);
    if (name.is_absolute())
        return name.string();
    std::error_code error;
    const fs::path beside = fs::path(SceneFolderOf(request.sceneFile)) / name;
    if (fs::exists(beside, error))
        return beside.string();
    if (const auto standard = PovrayIncludeFolder(); standard && fs::exists(fs::path(*standard) / name, error))
        return (fs::path(*standard) / name).string();
    return beside.string();
}

}  // namespace

FileStamp StampFile(const std::string& path)
{
    FileStamp stamp;
    stamp.path = path;
    const PlainFile file = PlainFile::Open(path, O_RDONLY);
    if (!file.isOpen())
        return stamp;
    Fnv1a hash;
    if (CopyInChunks(file.descriptor(),
                     [&hash](std::string_view piece) {
                         hash.take(piece);
                         return true;
                     })
        != 0)
        return stamp;
    stamp.present = true;
    stamp.size = static_cast<std::int64_t>(file.status().st_size);
    stamp.modifiedNanoseconds =
        static_cast<std::int64_t>(file.status().st_mtim.tv_sec) * 1000000000 + file.status().st_mtim.tv_nsec;
    stamp.hash = hash.value();
    return stamp;
}

MeasureStamp StampOf(const MeasureRequest& request)
{
    MeasureStamp stamp{request, {}};
    // A new scene's name matters only by the folder its includes are found in;
    // an appended scene's head is its own text, not Basic.dat.
    if (request.createMode)
        stamp.request.sceneFile = SceneFolderOf(request.sceneFile);
    else
        stamp.request.basicScene.clear();
    stamp.files.push_back(StampFile(request.createMode ? request.basicScene : request.sceneFile));
    if (request.createMode && !request.includeFileName.empty())
        stamp.files.push_back(StampFile(FoundInclude(request)));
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
    Measurement measured = MeasureStanding(request, tools);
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
