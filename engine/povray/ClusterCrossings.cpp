#include "engine/povray/ClusterCrossings.h"

#include "engine/run/DecimalText.h"

#include <cmath>
#include <string>

namespace scatterwright {

namespace {

// The object's bounding sphere, its area box and the question's own random
// stream, which both questions begin with. A crossing's next trace starts a
// millionth of the sphere's radius past it, so that it finds the next one.
constexpr std::string_view kBoundsSdl = R"sdl(#local SW_Lo = min_extent(OBJECT);
#local SW_Hi = max_extent(OBJECT);
#local SW_Centre = (SW_Lo + SW_Hi) / 2;
#local SW_Radius = vlength(SW_Hi - SW_Lo) / 2 * 1.000001 + 1e-9;
#local SW_Step = SW_Radius * 1e-6;
#local SW_BoxLo = BOX_LOWEST;
#local SW_BoxHi = BOX_HIGHEST;
#local SW_Stream = seed(SEED);
#local SW_Line = 0;
)sdl";

// Centres where lines through the bounding sphere cross the surface inside
// the box, at a slope and height a copy may stand at; each line is followed
// through every crossing, and it starts outside the object, so the normal
// faces against the line where it enters and along it where it leaves.
constexpr std::string_view kCentresSdl = R"sdl(#declare Scatterwright_Cluster_Centres = array[COUNT];
#declare Scatterwright_Cluster_Count = 0;
#while (Scatterwright_Cluster_Count < COUNT & SW_Line < MAX_LINES)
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
    #while (SW_Crossings < 64 & Scatterwright_Cluster_Count < COUNT)
      #local SW_Normal = <0, 0, 0>;
      #local SW_Hit = trace(OBJECT, SW_At, SW_Dir, SW_Normal);
      #if (vlength(SW_Normal) = 0)
        #break
      #end
      #if (vdot(SW_Hit - SW_From, SW_Dir) > SW_Length)
        #break
      #end
      #local SW_Normal = vnormalize(SW_Normal);
      #if ((vdot(SW_Normal, SW_Dir) > 0) != (mod(SW_Crossings, 2) = 1))
        #local SW_Normal = -SW_Normal;
      #end
      #if (SW_Hit.x >= SW_BoxLo.x & SW_Hit.x <= SW_BoxHi.x & SW_Hit.y >= SW_BoxLo.y & SW_Hit.y <= SW_BoxHi.y & SW_Hit.z >= SW_BoxLo.z & SW_Hit.z <= SW_BoxHi.z & degrees(acos(min(1, max(-1, SW_Normal.y)))) <= MAX_SLOPE HEIGHTS)
        #declare Scatterwright_Cluster_Centres[Scatterwright_Cluster_Count] = SW_Hit;
        #declare Scatterwright_Cluster_Count = Scatterwright_Cluster_Count + 1;
        #write (Scatterwright_Probe_Answers, Scatterwright_Probe_Row, " ", vstr(3, SW_Hit, " ", 0, 10), " ",
                vstr(3, SW_Normal, " ", 0, 6), "\n")
      #end
      #local SW_At = SW_Hit + SW_Dir * SW_Step;
      #local SW_Crossings = SW_Crossings + 1;
    #end
  #end
  #local SW_Line = SW_Line + 1;
#end
)sdl";

// The centres an earlier start found, from the question's inputs.
constexpr std::string_view kGivenCentresSdl = R"sdl(#declare Scatterwright_Cluster_Count = Scatterwright_Probe_Rows;
#declare Scatterwright_Cluster_Centres = array[Scatterwright_Probe_Rows];
#for (SW_I, 0, Scatterwright_Probe_Rows - 1)
  #declare Scatterwright_Cluster_Centres[SW_I] = <Scatterwright_Probe_Input[SW_I][0], Scatterwright_Probe_Input[SW_I][1], Scatterwright_Probe_Input[SW_I][2]>;
#end
)sdl";

// A line about a centre drawn alike: the ball's radius from
// R^2 / 2r^2 = -ln(u1) - ln(u2), a Gamma(2, 1) draw, and the line as the chord
// between two points spread evenly over the ball's sphere. Its crossings are
// followed from where it enters the object's bounding sphere, outside the
// object, so that their normals face out as the centres' do; only those on
// the chord, inside the ball, count.
constexpr std::string_view kGatheredSdl = R"sdl(#local SW_Found = 0;
#while (Scatterwright_Cluster_Count > 0 & SW_Found < WANTED & SW_Line < MAX_LINES)
  #local SW_K = min(Scatterwright_Cluster_Count - 1, floor(rand(SW_Stream) * Scatterwright_Cluster_Count));
  #local SW_Ball = Scatterwright_Cluster_Centres[SW_K];
  #local SW_Reach = RADIUS * sqrt(-2 * (ln(max(rand(SW_Stream), 1e-12)) + ln(max(rand(SW_Stream), 1e-12))));
  #local SW_Z = 2 * rand(SW_Stream) - 1;
  #local SW_A = 2 * pi * rand(SW_Stream);
  #local SW_From = SW_Ball + SW_Reach * <sqrt(1 - SW_Z * SW_Z) * cos(SW_A), SW_Z, sqrt(1 - SW_Z * SW_Z) * sin(SW_A)>;
  #local SW_Z = 2 * rand(SW_Stream) - 1;
  #local SW_A = 2 * pi * rand(SW_Stream);
  #local SW_To = SW_Ball + SW_Reach * <sqrt(1 - SW_Z * SW_Z) * cos(SW_A), SW_Z, sqrt(1 - SW_Z * SW_Z) * sin(SW_A)>;
  #local SW_Length = vlength(SW_To - SW_From);
  #if (SW_Length > SW_Step)
    #local SW_Dir = (SW_To - SW_From) / SW_Length;
    #local SW_Off = SW_From - SW_Centre;
    #local SW_B = vdot(SW_Dir, SW_Off);
    #local SW_Q = SW_B * SW_B - vdot(SW_Off, SW_Off) + SW_Radius * SW_Radius;
    #if (SW_Q > 0)
      #local SW_Entry = -SW_B - sqrt(SW_Q);
      #if (SW_Entry < SW_Length & -SW_B + sqrt(SW_Q) > 0)
        #local SW_At = SW_From + SW_Dir * SW_Entry;
        #local SW_Crossings = 0;
        #while (SW_Crossings < 64 & SW_Found < WANTED)
          #local SW_Normal = <0, 0, 0>;
          #local SW_Hit = trace(OBJECT, SW_At, SW_Dir, SW_Normal);
          #if (vlength(SW_Normal) = 0)
            #break
          #end
          #local SW_T = vdot(SW_Hit - SW_From, SW_Dir);
          #if (SW_T > SW_Length)
            #break
          #end
          #local SW_Normal = vnormalize(SW_Normal);
          #if ((vdot(SW_Normal, SW_Dir) > 0) != (mod(SW_Crossings, 2) = 1))
            #local SW_Normal = -SW_Normal;
          #end
          #if (SW_T >= 0 & SW_Hit.x >= SW_BoxLo.x & SW_Hit.x <= SW_BoxHi.x & SW_Hit.y >= SW_BoxLo.y & SW_Hit.y <= SW_BoxHi.y & SW_Hit.z >= SW_BoxLo.z & SW_Hit.z <= SW_BoxHi.z)
            #write (Scatterwright_Probe_Answers, Scatterwright_Probe_Row, " ", str(SW_K, 0, 0), " ",
                    vstr(3, SW_Hit, " ", 0, 10), " ", vstr(3, SW_Normal, " ", 0, 6), "\n")
            #local SW_Found = SW_Found + 1;
          #end
          #local SW_At = SW_Hit + SW_Dir * SW_Step;
          #local SW_Crossings = SW_Crossings + 1;
        #end
      #end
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

// The fragment with its words replaced, the object's name last so that no
// word of it is taken for one of the others, in CR LF like the scene text it follows.
ProbeQuestion Question(std::string sdl, std::string_view objectName, std::size_t numbersPerRow)
{
    ReplaceAll(sdl, "OBJECT", objectName);
    ReplaceAll(sdl, "\n", "\r\n");
    ProbeQuestion question;
    question.sdl = std::move(sdl);
    question.objects = {std::string(objectName)};
    question.numbersPerRow = numbersPerRow;
    return question;
}

std::string BoundsSdl(const CrossingBox& box, std::uint32_t seed)
{
    std::string sdl(kBoundsSdl);
    ReplaceAll(sdl, "BOX_LOWEST", VectorText(box.lowest));
    ReplaceAll(sdl, "BOX_HIGHEST", VectorText(box.highest));
    ReplaceAll(sdl, "SEED", PovraySeedText(seed));
    return sdl;
}

Position Normalised(const Position& v)
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

}  // namespace

ProbeQuestion ClusterCentresQuestion(std::string_view objectName, const ClusterCentresRequest& request)
{
    std::string centres(kCentresSdl);
    ReplaceAll(centres, "COUNT", std::to_string(request.count));
    ReplaceAll(centres, "MAX_LINES", std::to_string(request.maxLines));
    ReplaceAll(centres, "MAX_SLOPE", ShortestDecimal(request.limits.maxSlope));
    const auto& heights = request.limits.heights;
    ReplaceAll(centres, " HEIGHTS",
               heights ? " & SW_Hit.y >= " + ShortestDecimal(heights->first) + " & SW_Hit.y <= "
                             + ShortestDecimal(heights->second)
                       : std::string());
    return Question(BoundsSdl(request.box, request.seed) + centres, objectName, 6);
}

ProbeQuestion GatheredCrossingsQuestion(std::string_view objectName, const GatheredCrossingsRequest& request,
                                        const std::vector<Position>& centres)
{
    std::string gathered(kGatheredSdl);
    ReplaceAll(gathered, "WANTED", std::to_string(request.wanted));
    ReplaceAll(gathered, "MAX_LINES", std::to_string(request.maxLines));
    ReplaceAll(gathered, "RADIUS", ShortestDecimal(request.radius));
    ProbeQuestion question =
        Question((centres.empty() ? std::string() : std::string(kGivenCentresSdl)) + BoundsSdl(request.box, request.seed)
                     + gathered,
                 objectName, 7);
    question.inputsPerRow = centres.empty() ? 0 : 3;
    for (const Position& centre : centres)
        question.inputs.insert(question.inputs.end(), {centre.x, centre.y, centre.z});
    return question;
}

std::vector<GatheredCrossing> GatheredCrossingsAnswer(const ProbeRows& rows)
{
    std::vector<GatheredCrossing> crossings;
    crossings.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto row = rows[r];
        crossings.push_back(
            {{{row[1], row[2], row[3]}, Normalised({row[4], row[5], row[6]})}, static_cast<std::size_t>(row[0])});
    }
    return crossings;
}

}  // namespace scatterwright
