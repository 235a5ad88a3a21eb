#pragma once
// Pieces of the plain loops of rand() and trace() that the crossing questions
// are held to, number for number: written out in the parser's own terms, a
// trace at a time, with none of the questions' savings.

#include "engine/povray/SurfaceCrossings.h"
#include "engine/run/DecimalText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scatterwright {

// The text with every word replaced, in order.
inline std::string Filled(std::string_view sdl, const std::vector<std::pair<std::string_view, std::string>>& words)
{
    std::string text(sdl);
    for (const auto& [word, by] : words)
        for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size()))
            text.replace(at, word.size(), by);
    return text;
}

// The object's bounding sphere Ref_Centre and Ref_Radius, the step past a
// crossing Ref_Step, the area box Ref_BoxLo to Ref_BoxHi, the stream
// Ref_Stream and Ref_Line = 0.
inline std::string PlainBounds(const CrossingBox& box, std::uint32_t seed)
{
    const auto vector = [](const Position& p) {
        return "<" + ShortestDecimal(p.x) + ", " + ShortestDecimal(p.y) + ", " + ShortestDecimal(p.z) + ">";
    };
    return Filled(R"sdl(#local Ref_Lo = min_extent(OBJECT);
#local Ref_Hi = max_extent(OBJECT);
#local Ref_Centre = (Ref_Lo + Ref_Hi) / 2;
#local Ref_Radius = vlength(Ref_Hi - Ref_Lo) / 2 * 1.000001 + 1e-9;
#local Ref_Step = Ref_Radius * 1e-6;
#local Ref_BoxLo = BOX_LOWEST;
#local Ref_BoxHi = BOX_HIGHEST;
#local Ref_Stream = seed(SEED);
#local Ref_Line = 0;
)sdl",
                  {{"BOX_LOWEST", vector(box.lowest)}, {"BOX_HIGHEST", vector(box.highest)}, {"SEED", PovraySeedText(seed)}});
}

// The chord Ref_From to Ref_To between two points spread evenly over the
// sphere about centre of the radius, four draws of Ref_Stream.
inline std::string PlainChord(std::string_view centre, std::string_view radius)
{
    return Filled(R"sdl(  #local Ref_Z = 2 * rand(Ref_Stream) - 1;
  #local Ref_A = 2 * pi * rand(Ref_Stream);
  #local Ref_From = CENTRE + RADIUS * <sqrt(1 - Ref_Z * Ref_Z) * cos(Ref_A), Ref_Z, sqrt(1 - Ref_Z * Ref_Z) * sin(Ref_A)>;
  #local Ref_Z = 2 * rand(Ref_Stream) - 1;
  #local Ref_A = 2 * pi * rand(Ref_Stream);
  #local Ref_To = CENTRE + RADIUS * <sqrt(1 - Ref_Z * Ref_Z) * cos(Ref_A), Ref_Z, sqrt(1 - Ref_Z * Ref_Z) * sin(Ref_A)>;
)sdl",
                  {{"CENTRE", std::string(centre)}, {"RADIUS", std::string(radius)}});
}

}  // namespace scatterwright
