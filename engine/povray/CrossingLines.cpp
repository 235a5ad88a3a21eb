#include "engine/povray/CrossingLines.h"

#include "engine/run/DecimalText.h"

namespace scatterwright {

namespace {

// A crossing's next trace starts a millionth of the sphere's radius past it,
// so that it finds the next crossing, not the same one again. The parser
// refuses to declare a function again, and a probe may ask a second question
// of crossing lines after a first, so a first one's functions go.
constexpr std::string_view kHead = R"sdl(#ifdef (SW_InBox) #undef SW_InBox #undef SW_SphereX #undef SW_SphereZ #undef SW_Facing #end
#local SW_Lo = min_extent(OBJECT);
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
#declare SW_Normal = <0, 0, 0>;
#local SW_Line = 0;
)sdl";

// A line starts outside the object, so it enters at its first crossing,
// leaves at its second and so on: the normal faces against the line where it
// enters and along it where it leaves, which asks inside() nothing. A line
// crosses a surface at most 64 times before the question moves on.
constexpr std::string_view kFollow = R"sdl(#macro NAME()
  #local SW_Nudge = SW_Dir * SW_Step;
  #declare SW_Crossings = 0;
  #while (SW_Crossings < 64 & GOING_ON & !(vdot(SW_Hit - SW_From, SW_Dir) > SW_Length))
    #declare SW_Normal = SW_Normal * SW_Facing(vdot(SW_Normal, SW_Dir), SW_Crossings);
    #if (SW_InBox(SW_Hit.x, SW_Hit.y, SW_Hit.z)ACCEPTED)
RECORD    #end
    #declare SW_Crossings = SW_Crossings + 1;
    #declare SW_Hit = trace(OBJECT, SW_Hit + SW_Nudge, SW_Dir, SW_Normal);
    #if (vlength(SW_Normal) = 0)
      #break
    #end
  #end
  #declare SW_Normal = <0, 0, 0>;
#end
)sdl";

constexpr std::string_view kChord = R"sdl(  #local SW_Z = 2 * rand(SW_Stream) - 1;
  #local SW_A = 2 * pi * rand(SW_Stream);
  #local SW_From = CENTRE + RADIUS * <SW_SphereX(SW_Z, SW_A), SW_Z, SW_SphereZ(SW_Z, SW_A)>;
  #local SW_Z = 2 * rand(SW_Stream) - 1;
  #local SW_A = 2 * pi * rand(SW_Stream);
  #local SW_To = CENTRE + RADIUS * <SW_SphereX(SW_Z, SW_A), SW_Z, SW_SphereZ(SW_Z, SW_A)>;
)sdl";

constexpr std::string_view kFirstTrace = R"sdl(  #local SW_Length = vlength(SW_To - SW_From);
  #if (SW_Length > SW_Step)
    #local SW_Dir = (SW_To - SW_From) / SW_Length;
    #declare SW_Hit = trace(OBJECT, SW_From, SW_Dir, SW_Normal);
  #end
  #if (vlength(SW_Normal) != 0) NAME() #end
)sdl";

constexpr std::size_t kLinesATurn = 4;

std::string VectorText(const Position& p)
{
    return "<" + ShortestDecimal(p.x) + ", " + ShortestDecimal(p.y) + ", " + ShortestDecimal(p.z) + ">";
}

std::string Turns(std::string_view line, std::string_view goingOn, std::size_t lines, std::size_t last)
{
    std::string loop = "#while (" + std::string(goingOn) + " & SW_Line < " + std::to_string(last) + ")\n";
    for (std::size_t i = 0; i < lines; ++i)
        loop += line;
    return loop + "  #local SW_Line = SW_Line + " + std::to_string(lines) + ";\n#end\n";
}

}  // namespace

void ReplaceAll(std::string& text, std::string_view word, std::string_view by)
{
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size()))
        text.replace(at, word.size(), by);
}

std::string CrossingLinesHead(const CrossingBox& box, std::uint32_t seed)
{
    std::string sdl(kHead);
    ReplaceAll(sdl, "BOX_LOWEST", VectorText(box.lowest));
    ReplaceAll(sdl, "BOX_HIGHEST", VectorText(box.highest));
    ReplaceAll(sdl, "SEED", PovraySeedText(seed));
    return sdl;
}

std::string FollowMacro(const LineFollowing& following)
{
    std::string sdl(kFollow);
    ReplaceAll(sdl, "NAME", following.macroName);
    ReplaceAll(sdl, "GOING_ON", following.goingOn);
    ReplaceAll(sdl, "ACCEPTED", following.accepted.empty() ? std::string() : " & " + following.accepted);
    ReplaceAll(sdl, "RECORD", following.record);
    return sdl;
}

std::string SphereChord(std::string_view centre, std::string_view radius)
{
    std::string sdl(kChord);
    ReplaceAll(sdl, "CENTRE", centre);
    ReplaceAll(sdl, "RADIUS", radius);
    return sdl;
}

std::string LineThroughTheSphere(std::string_view macroName)
{
    std::string sdl = SphereChord("SW_Centre", "SW_Radius") + std::string(kFirstTrace);
    ReplaceAll(sdl, "NAME", macroName);
    return sdl;
}

std::string LinesLoop(std::string_view line, std::string_view goingOn, std::size_t maxLines)
{
    return Turns(line, goingOn, kLinesATurn, maxLines - maxLines % kLinesATurn) + Turns(line, goingOn, 1, maxLines);
}

ProbeQuestion CrossingLinesQuestion(std::string sdl, std::string_view objectName, std::size_t numbersPerRow)
{
    ReplaceAll(sdl, "OBJECT", objectName);
    ReplaceAll(sdl, "\n", "\r\n");
    ProbeQuestion question;
    question.sdl = std::move(sdl);
    question.objects = {std::string(objectName)};
    question.numbersPerRow = numbersPerRow;
    return question;
}

}  // namespace scatterwright
