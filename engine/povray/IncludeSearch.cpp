#include "engine/povray/IncludeSearch.h"

#include "engine/system/FileDescriptor.h"
#include "engine/system/TemporaryFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace scatterwright {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSceneFolderLink = "scene-folder";

// POV-Ray searches the library paths of the povray.ini it reads, its own
// include folder among them, before those of its command line: a file of the
// scene's folder named as one of POV-Ray's (shapes.inc) would be POV-Ray's in
// the working folder, yet the user's in a render from the scene's folder.
// POV-Ray reads the working folder's own povray.ini instead of the others.
std::optional<std::string> WriteSearchOrder(const TemporaryFolder& workingFolder, const std::vector<std::string>& paths)
{
    std::string ini;
    for (const std::string& path : paths)
        ini += "Library_Path=\"" + path + "\"\n";
    const std::string file = workingFolder.file("povray.ini");
    OwnedFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    const int error = !fd.IsOpen() ? errno : WriteAll(fd.Get(), ini);
    if (error == 0 && ::close(fd.Release()) == 0)
        return std::nullopt;
    return "Cannot give POV-Ray the order to search for include files in \"" + file
           + "\": " + std::strerror(error ? error : errno) + ".";
}

}  // namespace

std::string SceneFolderOf(const std::string& sceneFile)
{
    std::error_code error;
    if (sceneFile.empty()) {
        const fs::path current = fs::current_path(error);
        return error ? "." : current.string();
    }
    const fs::path absolute = fs::absolute(sceneFile, error);
    return (error ? fs::path(sceneFile) : absolute).parent_path().lexically_normal().string();
}

IncludeSearch::IncludeSearch(std::string sceneFolder, std::vector<std::string> libraryPaths)
    : m_sceneFolder(std::move(sceneFolder)),
      m_libraryPaths(std::move(libraryPaths))
{}

std::optional<IncludeSearch> IncludeSearch::Prepare(const TemporaryFolder& workingFolder,
                                                    const std::string& sceneFolder, std::string& error)
{
    if (::symlink(sceneFolder.c_str(), workingFolder.file(kSceneFolderLink).c_str()) != 0) {
        error = "Cannot give POV-Ray the folder \"" + sceneFolder + "\" to search: " + std::strerror(errno) + ".";
        return std::nullopt;
    }
    std::vector<std::string> paths{kSceneFolderLink};
    if (auto standard = PovrayIncludeFolder())
        paths.push_back(*standard);
    if (auto failed = WriteSearchOrder(workingFolder, paths)) {
        error = *failed;
        return std::nullopt;
    }
    return IncludeSearch(sceneFolder, std::move(paths));
}

void IncludeSearch::addTo(PovrayCommandLine& command) const
{
    for (const std::string& path : m_libraryPaths)
        command.library(path);
}

std::string IncludeSearch::usersName(const std::string& povrayName) const
{
    const std::string prefix = std::string(kSceneFolderLink) + "/";
    if (!povrayName.starts_with(prefix))
        return povrayName;
    return (fs::path(m_sceneFolder) / povrayName.substr(prefix.size())).string();
}

std::optional<std::string> FindIncludeFile(const std::string& name, const std::string& sceneFolder,
                                           const std::optional<std::string>& includeFolder)
{
    if (name.empty())
        return std::nullopt;
    std::vector<fs::path> folders{fs::path(sceneFolder)};
    if (includeFolder)
        folders.emplace_back(*includeFolder);
    // An absolute name is found, or not, whatever the folder.
    for (const fs::path& folder : folders) {
        for (const std::string& candidate : {name, name + ".inc"}) {
            const fs::path path = folder / candidate;
            std::error_code error;
            if (fs::is_regular_file(path, error))
                return path.string();
        }
    }
    return std::nullopt;
}

}  // namespace scatterwright
