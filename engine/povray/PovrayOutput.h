#pragma once
// What POV-Ray tells on its console while it renders: the share of the picture
// done so far, and the parse error that stopped it.

#include <optional>
#include <string>
#include <string_view>

namespace scatterwright {

// Follows POV-Ray's "Rendered N of M pixels" lines, which it ends with a
// carriage return and repeats as the render goes on (it writes them only with +V).
class RenderProgress final {
public:
    // Takes the next piece of the console output, in whatever pieces it
    // arrives; true when the share done has changed.
    bool take(std::string_view output);
    // From 0 (nothing yet) to 1 (every pixel rendered).
    double share() const { return m_share; }

private:
    bool readLine(std::string_view line);

    std::string m_partialLine;
    double m_share = 0;
};

// POV-Ray's own words for the parse error in its console output, such as
// "File 'scene.pov' line 40: Parse Error: No matching } in 'object', object
// found instead", with the lines it wrapped joined again; nothing when the
// output holds no parse error.
std::optional<std::string> PovrayParseError(std::string_view output);

}  // namespace scatterwright
