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

// A parse error as POV-Ray words it: "File 'scene.pov' line 40: Parse Error:
// No matching } in 'object', object found instead".
struct PovrayParseMessage {
    std::string file;  // as POV-Ray names it
    long line = 0;
    std::string words;  // what follows "Parse Error: ", the lines POV-Ray wrapped joined again

    // POV-Ray's line again, with the file named as given and a full stop at its end.
    std::string text(const std::string& fileName) const;
};

// The sentence with a full stop at its end unless it ends in one already, or in ! or ?.
std::string EndedSentence(std::string sentence);

// The first parse error in POV-Ray's console output, passing over its
// warnings ("Possible Parse Error"); nothing when there is none.
std::optional<PovrayParseMessage> ReadPovrayParseError(std::string_view output);

// The same parse error as one line of text, naming the file as POV-Ray does.
std::optional<std::string> PovrayParseError(std::string_view output);

}  // namespace scatterwright
