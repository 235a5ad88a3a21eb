#include "engine/povray/SurfaceCrossings.h"

#include "engine/run/DecimalText.h"

#include <cmath>
#include <string>

namespace scatterwright {

namespace {

// POV-Ray's parser spends about 45 ns on every token of a loop, and a run of
// tens of thousands of copies follows over a hundred thousand lines, most of
// which miss the object. So a line costs as few tokens as it can: its sphere
// points and the area box test are functions (compiled once, each call a few
// tokens), the rest of the line after its first crossing is a macro (a skipped
// #if body costs as much as a parsed one), trace() itself clears the normal
// when it finds nothing, and the lines go four to a turn of the loop. Every
// number is computed by the same operations as a plain loop of rand() and
// trace() would compute it, and the functions' comparisons take the parser's
// tolerance of 1e-10 for <= and >=, so that the crossings for a seed are the
// same ones.
//
// A crossing's next trace starts a millionth of the sphere's radius past it,
// so that it finds the next crossing, not the same one again. A line starts
// outside the object, so it enters at its first crossing, leaves at its
// second and so on: the normal faces against the line where it enters and
// along it where it leaves, which asks inside() nothing. A line crosses a
// surface at most 64 times before the question moves on. Points are written
// to ten decimals, far finer than a copy can be placed by; normals to six.
constexpr std::string_view kCrossingsHead = R"sdl(#local SW_Lo = min_extent(OBJECT);
#local SW_Hi = max_extent(OBJECT);
#local SW_Centre = (SW_Lo + SW_Hi) / 2;
#local SW_Radius = vlength(SW_Hi - SW_Lo) / 2 * 1.000001 + 1e-9;
#local SW_Step = SW_Radius * 1e-6;
#local SW_BoxLo = BOX_LOWEST;
#local SW_BoxHi = BOX_HIGHEST;
#local SW_X1 = SW_BoxLo.x; #local SW_Y1 = SW_BoxLo.y; #local SW_Z1 = SW_BoxLo.z;
#local SW_X2 = SW_BoxHi.x; #local SW_Y2 = SW_BoxHi.y; #local SW_Z2 = SW_BoxHi.z;
#local SW_InBox = function(SW_Px, SW_Py, SW_Pz) {
  ((SW_Px >= SW_X1) | (abs(SW_Px - SW_X1) <= 1e-10)) & ((SW_Px <= SW_X2) | (abs(SW_Px - SW_X2) <= 1e-10))
  & ((SW_Py >= SW_Y1) | (abs(SW_Py - SW_Y1) <= 1e-10)) & ((SW_Py <= SW_Y2) | (abs(SW_Py - SW_Y2) <= 1e-10))
  & ((SW_Pz >= SW_Z1) | (abs(SW_Pz - SW_Z1) <= 1e-10)) & ((SW_Pz <= SW_Z2) | (abs(SW_Pz - SW_Z2) <= 1e-10)) }
#local SW_SphereX = function(SW_Pz, SW_Pa) { sqrt(1 - SW_Pz * SW_Pz) * cos(SW_Pa) }
#local SW_SphereZ = function(SW_Pz, SW_Pa) { sqrt(1 - SW_Pz * SW_Pz) * sin(SW_Pa) }
#local SW_Facing = function(SW_Pd, SW_Pc) { 1 - 2 * ((SW_Pd > 0) != (mod(SW_Pc, 2) = 1)) }
#local SW_Stream = seed(SEED);
#declare SW_Found = 0;
#declare SW_Normal = <0, 0, 0>;
#local SW_Line = 0;
#macro SW_Follow()
  #local SW_Nudge = SW_Dir * SW_Step;
  #declare SW_Crossings = 0;
  #while (SW_Crossings < 64 & SW_Found < WANTED & !(vdot(SW_Hit - SW_From, SW_Dir) > SW_Length))
    #declare SW_Normal = SW_Normal * SW_Facing(vdot(SW_Normal, SW_Dir), SW_Crossings);
    #if (SW_InBox(SW_Hit.x, SW_Hit.y, SW_Hit.z))
      #write (Scatterwright_Probe_Answers, Scatterwright_Probe_Row, " ", vstr(3, SW_Hit, " ", 0, 10), " ",
              vstr(3, SW_Normal, " ", 0, 6), "\n")
      #declare SW_Found = SW_Found + 1;
    #end
    #declare SW_Crossings = SW_Crossings + 1;
    #declare SW_Hit = trace(OBJECT, SW_Hit + SW_Nudge, SW_Dir, SW_Normal);
    #if (vlength(SW_Normal) = 0)
      #break
    #end
  #end
  #declare SW_Normal = <0, 0, 0>;
#end
)sdl";

// One line: the chord between two points spread evenly over the sphere, and
// its first crossing.
constexpr std::string_view kCrossingsLine = R"sdl(  #local SW_Z = 2 * rand(SW_Stream) - 1;
  #local SW_A = 2 * pi * rand(SW_Stream);
  #local SW_From = SW_Centre + SW_Radius * <SW_SphereX(SW_Z, SW_A), SW_Z, SW_SphereZ(SW_Z, SW_A)>;
  #local SW_Z = 2 * rand(SW_Stream) - 1;
  #local SW_A = 2 * pi * rand(SW_Stream);
  #local SW_To = SW_Centre + SW_Radius * <SW_SphereX(SW_Z, SW_A), SW_Z, SW_SphereZ(SW_Z, SW_A)>;
  #local SW_Length = vlength(SW_To - SW_From);
  #if (SW_Length > SW_Step)
    #local SW_Dir = (SW_To - SW_From) / SW_Length;
    #declare SW_Hit = trace(OBJECT, SW_From, SW_Dir, SW_Normal);
  #end
  #if (vlength(SW_Normal) != 0) SW_Follow() #end
)sdl";

// Lines drawn in one turn of the main loop; the rest, fewer, one a turn after it.
constexpr std::size_t kLinesATurn = 4;

// The loop that follows lines while fewer than WANTED crossings are found
// and fewer than LAST lines drawn, lines at a time.
std::string LinesLoop(std::size_t lines)
{
    std::string loop = "#while (SW_Found < WANTED & SW_Line < LAST)\n";
    for (std::size_t i = 0; i < lines; ++i)
        loop += kCrossingsLine;
    return loop + "  #local SW_Line = SW_Line + " + std::to_string(lines) + ";\n#end\n";
}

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

std::string PovraySeedText(std::uint32_t seed)
{
    return std::to_string(seed < 0x80000000u ? static_cast<std::int64_t>(seed)
                                             : static_cast<std::int64_t>(seed) - 0x100000000);
}

ProbeQuestion SurfaceCrossingsQuestion(std::string_view objectName, const CrossingsRequest& request)
{
    const std::size_t wholeTurns = request.maxLines - request.maxLines % kLinesATurn;
    std::string turns = LinesLoop(kLinesATurn);
    ReplaceAll(turns, "LAST", std::to_string(wholeTurns));
    std::string rest = LinesLoop(1);
    ReplaceAll(rest, "LAST", std::to_string(request.maxLines));
    std::string sdl = std::string(kCrossingsHead) + turns + rest;
    ReplaceAll(sdl, "BOX_LOWEST", VectorText(request.box.lowest));
    ReplaceAll(sdl, "BOX_HIGHEST", VectorText(request.box.highest));
    ReplaceAll(sdl, "SEED", PovraySeedText(request.seed));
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
