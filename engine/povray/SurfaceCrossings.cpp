#include "engine/povray/SurfaceCrossings.h"

#include "engine/run/DecimalText.h"

#include <cmath>
#include <string>

namespace scatterwright {

namespace {

// A crossing's next trace starts a millionth of the sphere's radius past it,
// so that it finds the next crossing, not the same one again. A line starts
// outside the object, so it enters at its first crossing, leaves at its
// second and so on: the normal faces against the line where it enters and
// along it where it leaves, which asks inside() nothing. A line crosses a
// surface at most 64 times before the question moves on. Points are written
// to ten decimals, far finer than a copy can be placed by; normals to six.
constexpr std::string_view kCrossingsSdl = R"sdl(#local SW_Lo = min_extent(OBJECT);
#local SW_Hi = max_extent(OBJECT);
#local SW_Centre = (SW_Lo + SW_Hi) / 2;
#local SW_Radius = vlength(SW_Hi - SW_Lo) / 2 * 1.000001 + 1e-9;
#local SW_Step = SW_Radius * 1e-6;
#local SW_BoxLo = BOX_LOWEST;
#local SW_BoxHi = BOX_HIGHEST;
#local SW_Stream = seed(SEED);
#local SW_Found = 0;
#local SW_Line = 0;
#while (SW_Found < WANTED & SW_Line < MAX_LINES)
  #local SW_Z = 2 * rand(SW_Stream) - 1;
  #local SW_A = 2 * pi * rand(SW_Stream);
  #local SW_From = SW_Centre + SW_Radius * <sqrt(1 - SW_Z * SW_Z) * cos(SW_A), SW_Z, sqrt(1 - SW_Z * SW_Z) * sin(SW_A)>;
  #local SW_Z = 2 * rand(SW_Stream) - 1;
  #local SW_A = 2 * pi * rand(SW_Stream);
  #local SW_To = SW_Centre + SW_Radius * <sqrt(1 - SW_Z * SW_Z) * cos(SW_A), SW_Z, sqrt(1 - SW_Z * SW_Z) * sin(SW_A)>;
  #local SW_Length = vlength(SW_To - SW_From);
  #if (SW_Length > SW_Step)
    #local SW_Dir = (SW_To - SW_From) / SW_Length;
    #local SW_At = SW_From;
    #local SW_Crossings = 0;
    #while (SW_Crossings < 64 & SW_Found < WANTED)
      #local SW_Normal = <0, 0, 0>;
      #local SW_Hit = trace(OBJECT, SW_At, SW_Dir, SW_Normal);
      #if (vlength(SW_Normal) = 0)
        #break
      #end
      #if (vdot(SW_Hit - SW_From, SW_Dir) > SW_Length)
        #break
      #end
      #if ((vdot(SW_Normal, SW_Dir) > 0) != (mod(SW_Crossings, 2) = 1))
        #local SW_Normal = -SW_Normal;
      #end
      #if (SW_Hit.x >= SW_BoxLo.x & SW_Hit.x <= SW_BoxHi.x & SW_Hit.y >= SW_BoxLo.y & SW_Hit.y <= SW_BoxHi.y & SW_Hit.z >= SW_BoxLo.z & SW_Hit.z <= SW_BoxHi.z)
        #write (Scatterwright_Probe_Answers, Scatterwright_Probe_Row, " ", vstr(3, SW_Hit, " ", 0, 10), " ",
                vstr(3, SW_Normal, " ", 0, 6), "\n")
        #local SW_Found = SW_Found + 1;
      #end
      #local SW_At = SW_Hit + SW_Dir * SW_Step;
      #local SW_Crossings = SW_Crossings + 1;
    #end
  #end
  #local SW_Line = SW_Line + 1;
#end
)sdl";

void ReplaceAll(std::string& text, std::string_view word, std::string_view by)
{
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size()))
        text.replace(at, word.size(), by);
}

std::string VectorText(const Position& p)
{
    return "<" + ShortestDecimal(p.x) + ", " + ShortestDecimal(p.y) + ", " + ShortestDecimal(p.z) + ">";
}

}  // namespace

ProbeQuestion SurfaceCrossingsQuestion(std::string_view objectName, const CrossingsRequest& request)
{
    std::string sdl(kCrossingsSdl);
    ReplaceAll(sdl, "BOX_LOWEST", VectorText(request.box.lowest));
    ReplaceAll(sdl, "BOX_HIGHEST", VectorText(request.box.highest));
    ReplaceAll(sdl, "SEED", std::to_string(request.seed));
    ReplaceAll(sdl, "MAX_LINES", std::to_string(request.maxLines));
    ReplaceAll(sdl, "WANTED", std::to_string(request.wanted));
    // Last, so that no word of the object's name is taken for one of the others.
    ReplaceAll(sdl, "OBJECT", objectName);
    // The probe's scene takes CR LF like the scene text it follows.
    ReplaceAll(sdl, "\n", "\r\n");
    ProbeQuestion question;
    question.sdl = std::move(sdl);
    question.objects = {std::string(objectName)};
    question.numbersPerRow = 6;
    return question;
}

std::vector<SurfaceCrossing> SurfaceCrossingsAnswer(const ProbeRows& rows)
{
    std::vector<SurfaceCrossing> crossings;
    crossings.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto row = rows[r];
        Position normal{row[3], row[4], row[5]};
        const double length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
        normal = {normal.x / length, normal.y / length, normal.z / length};
        crossings.push_back({{row[0], row[1], row[2]}, normal});
    }
    return crossings;
}

}  // namespace scatterwright
