/*
 * Builds POV-Ray's argument list option by option and looks for its include folder. Scene, picture
 * and library paths all go through one helper, which either quotes the path or notes a refusal and
 * adds no argument. A caller must therefore look at refusal() before it runs arguments().
 */
#include "engine/povray/PovrayCommand.h"

#include <unistd.h>

namespace scatterwright {

PovrayCommandLine::PovrayCommandLine(std::string povray) { m_arguments.push_back(std::move(povray)); }

void PovrayCommandLine::scene(const std::string& file) { path("+I", file, "scene file"); }

void PovrayCommandLine::picture(const std::string& file) { path("+O", file, "picture file"); }

void PovrayCommandLine::library(const std::string& folder) { path("+L", folder, "include folder"); }

void PovrayCommandLine::option(std::string option) { m_arguments.push_back(std::move(option)); }

void PovrayCommandLine::path(const char* option, const std::string& path, const char* what)
{
    if (path.find('"') != std::string::npos) {
        if (!m_refusal)
            m_refusal = std::string("POV-Ray cannot be given the ") + what + " \"" + path
                        + "\": its command line cannot carry a path that holds a double quote.";
        return;
    }
    // The quotes are part of the argument itself, for POV-Ray to read: "my scene.pov" is passed as
    // +I"my scene.pov".
    m_arguments.push_back(std::string(option) + "\"" + path + "\"");
}

PovrayCommandLine PovrayRenderCommand(const PovrayRender& render)
{
    PovrayCommandLine command(render.povray);
    command.scene(render.sceneFileName);
    command.picture(render.pictureFileName);
    for (const char* option : {"+FN", "-D", "-P", render.antiAliasing ? "+A0.3" : "-A", "+V", "-GS"})
        command.option(option);
    command.option("+W" + std::to_string(render.width));
    command.option("+H" + std::to_string(render.height));
    for (const auto& path : render.libraryPaths)
        command.library(path);
    return command;
}

std::optional<std::string> PovrayIncludeFolder()
{
    for (const char* folder :
         {"/usr/share/povray-3.7/include", "/usr/local/share/povray-3.7/include", "/usr/share/povray/include"}) {
        // Asks for a readable colors.inc rather than for the folder alone, so a folder that is
        // empty or closed to this user is passed over for the next.
        if (::access((std::string(folder) + "/colors.inc").c_str(), R_OK) == 0)
            return folder;
    }
    return std::nullopt;
}

}  // namespace scatterwright
