#include "engine/povray/MeasureCache.h"

#include "engine/povray/IncludeSearch.h"
#include "engine/povray/ObjectSurface.h"
#include "engine/povray/PovrayCommand.h"
#include "engine/system/ChunkedCopy.h"
#include "engine/system/PlainFile.h"

#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string_view>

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

// The names a text includes by a plain string, `#include "name"`, read piece
// by piece as the text streams past. A line longer than any include line is
// dropped unread, so that a huge file takes no more memory than a short one.
class IncludedNames final {
public:
    void take(std::string_view piece)
    {
        for (std::size_t end = piece.find('\n'); end != std::string_view::npos; end = piece.find('\n')) {
            keep(piece.substr(0, end));
            scan(m_line);
            m_line.clear();
            m_overlong = false;
            piece.remove_prefix(end + 1);
        }
        keep(piece);
    }

    std::vector<std::string> finish()
    {
        scan(m_line);
        return std::move(m_names);
    }

private:
    static constexpr std::size_t kLongestLine = 4096;

    void keep(std::string_view part)
    {
        if (m_overlong || m_line.size() + part.size() > kLongestLine) {
            m_overlong = true;
            m_line.clear();
            return;
        }
        m_line += part;
    }

    void scan(std::string_view line)
    {
        constexpr std::string_view directive = "#include";
        for (std::size_t at = line.find(directive); at != std::string_view::npos; at = line.find(directive, at)) {
            at += directive.size();
            const std::size_t open = line.find_first_not_of(" \t", at);
            if (open == std::string_view::npos || line[open] != '"')
                continue;
            const std::size_t close = line.find('"', open + 1);
            if (close == std::string_view::npos)
                return;
            m_names.emplace_back(line.substr(open + 1, close - open - 1));
            at = close + 1;
        }
    }

    std::string m_line;
    bool m_overlong = false;
    std::vector<std::string> m_names;
};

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
    std::vector<std::string> pending{path};
    std::set<std::string> stamped;
    while (!pending.empty()) {
        const std::string next = std::move(pending.back());
        pending.pop_back();
        if (!stamped.insert(next).second)
            continue;
        std::vector<std::string> included;
        stamps.push_back(StampFileAndIncludes(next, included));
        // Reversed onto the stack, so that the files are stamped in the order they are included.
        for (auto name = included.rbegin(); name != included.rend(); ++name)
            if (auto found = FindIncludeFile(*name, sceneFolder))
                pending.push_back(*std::move(found));
    }
}

}  // namespace

MeasureStamp StampOf(const MeasureRequest& request)
{
    MeasureStamp stamp{request, {}};
    // A new scene's name matters only by the folder its includes are found in;
    // an appended scene's head is its own text, not Basic.dat.
    if (request.createMode)
        stamp.request.sceneFile = SceneFolderOf(request.sceneFile);
    else
        stamp.request.basicScene.clear();
    const std::string sceneFolder = SceneFolderOf(request.sceneFile);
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
