#include "engine/povray/PovrayCommand.h"

#include <unistd.h>

namespace scatterwright {

std::vector<std::string> PovrayArguments(const PovrayRender& render)
{
    std::vector<std::string> arguments{render.povray,
                                       "+I" + render.sceneFileName,
                                       "+O" + render.pictureFileName,
                                       "+FN",
                                       "+W" + std::to_string(render.width),
                                       "+H" + std::to_string(render.height),
                                       "-D",
                                       "-P",
                                       "-A",
                                       "+V",
                                       "-GS"};
    for (const auto& path : render.libraryPaths)
        arguments.push_back("+L" + path);
    return arguments;
}

std::optional<std::string> PovrayIncludeFolder()
{
    for (const char* folder :
         {"/usr/share/povray-3.7/include", "/usr/local/share/povray-3.7/include", "/usr/share/povray/include"}) {
        if (::access((std::string(folder) + "/colors.inc").c_str(), R_OK) == 0)
            return folder;
    }
    return std::nullopt;
}

}  // namespace scatterwright
