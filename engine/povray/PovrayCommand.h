#pragma once
// POV-Ray's command line: the one place its arguments are made, for
// measuring, the preview and every later question.

#include <optional>
#include <string>
#include <vector>

namespace scatterwright {

// POV-Ray's arguments, program first. POV-Ray reads a blank in an option as
// the start of the next one unless the path is in double quotes, and has no
// way to carry a double quote inside them: such a path is refused.
class PovrayCommandLine final {
public:
    explicit PovrayCommandLine(std::string povray);

    // +I"file": the scene to read.
    void scene(const std::string& file);
    // +O"file": the picture to write.
    void picture(const std::string& file);
    // +L"folder": searched for include files, after the working folder, in the order added.
    void library(const std::string& folder);
    // An option that names no path, such as "+W480" or "-D".
    void option(std::string option);

    const std::vector<std::string>& arguments() const { return m_arguments; }
    // Why the command cannot be run: the first path it could not carry, named.
    const std::optional<std::string>& refusal() const { return m_refusal; }

private:
    void path(const char* option, const std::string& path, const char* what);

    std::vector<std::string> m_arguments;
    std::optional<std::string> m_refusal;
};

struct PovrayRender {
    std::string povray = "povray";
    // Both are read and written relative to POV-Ray's working folder.
    std::string sceneFileName;
    std::string pictureFileName;
    int width = 480;
    int height = 360;
    // POV-Ray's adaptive anti-aliasing at its usual threshold, 0.3.
    bool antiAliasing = false;
    // Searched for include files after POV-Ray's working folder, in this order.
    std::vector<std::string> libraryPaths;
};

// POV-Ray's command for a PNG picture with no display window, at the default
// quality, anti-aliased or not, reporting its progress and not its statistics.
PovrayCommandLine PovrayRenderCommand(const PovrayRender& render);

// The folder holding POV-Ray's standard include files (colors.inc and the
// others) where Debian and a build from source put them; nothing when none
// of them is there.
std::optional<std::string> PovrayIncludeFolder();

}  // namespace scatterwright
