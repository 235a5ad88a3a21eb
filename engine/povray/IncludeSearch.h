#pragma once
// Where POV-Ray looks for the files a scene includes, the same for every run
// of it: its working folder, then the folder of the user's scene, then
// POV-Ray's own include folder.

#include "engine/povray/PovrayCommand.h"

#include <optional>
#include <string>
#include <vector>

namespace scatterwright {

class TemporaryFolder;

class IncludeSearch final {
public:
    // POV-Ray silently finds nothing in a library path that is not ASCII, so
    // the scene's folder is reached through a link in the working folder,
    // which is ASCII and which POV-Ray's shipped security settings let it read
    // wherever the folder lies. Nothing, with error telling why, when the link
    // cannot be made.
    static std::optional<IncludeSearch> Prepare(const TemporaryFolder& workingFolder, const std::string& sceneFolder,
                                                std::string& error);

    // The library paths, relative to the working folder, in the order searched.
    const std::vector<std::string>& libraryPaths() const { return m_libraryPaths; }
    void addTo(PovrayCommandLine& command) const;

    // The user's own name for a file that POV-Ray names as found through the
    // search, so that messages never name the working folder.
    std::string usersName(const std::string& povrayName) const;

private:
    IncludeSearch(std::string sceneFolder, std::vector<std::string> libraryPaths);

    std::string m_sceneFolder;
    std::vector<std::string> m_libraryPaths;
};

// The folder that holds the scene file, absolute: the current folder for a
// name without one.
std::string SceneFolderOf(const std::string& sceneFile);

// Where the search finds the include file `name` for a scene in sceneFolder,
// trying it with ".inc" added as POV-Ray does; nothing when it is in neither
// the scene's folder nor includeFolder.
std::optional<std::string> FindIncludeFile(const std::string& name, const std::string& sceneFolder,
                                           const std::optional<std::string>& includeFolder = PovrayIncludeFolder());

}  // namespace scatterwright
